// The page's only door to the native core. Everything in the page goes through this
// module, so tests can replace it. It wraps the bootstrap that the shell injects at
// document start (window.__TAVIK_INTERNALS__).
//
// API (implemented over the bootstrap):
//   invoke<T>(cmd, args?)            -> Promise<T>, rejects with the error text
//   new Channel<T>(onmessage?)      push channel passed as a command argument
//   loadStore(name)                 -> Promise<Store> (get/set/delete/has/keys/save/...)
//   ask(message, options?)          -> Promise<boolean> (yes/no dialog)
//   openUrl(url)                    -> Promise<void>
//   getCurrentWindow() / getWindow(label): close, minimize, toggleMaximize, isMinimizable
//   platform()                      -> "linux" | "windows" | "macos" | ...
//   pageSettings()                  -> the service settings handed to the page by the core
export {};
