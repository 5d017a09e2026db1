/** Resolves once `host` has not changed for `quietMs`, with the time of its last change. */
export function settled(host: Element, quietMs: number): Promise<number> {
  return new Promise((resolve) => {
    let lastChange = performance.now();
    let timer = setTimeout(done, quietMs);
    const observer = new MutationObserver(() => {
      lastChange = performance.now();
      clearTimeout(timer);
      timer = setTimeout(done, quietMs);
    });
    observer.observe(host, {
      childList: true,
      subtree: true,
      characterData: true,
      attributes: true,
    });
    function done() {
      observer.disconnect();
      resolve(lastChange);
    }
  });
}
