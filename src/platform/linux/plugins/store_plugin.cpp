/*
 * Serves the page's store commands over per-shell key-value stores, giving each opened store a
 * numeric resource id. handle() checks the command name and arguments, then routes the command.
 * load, reload and save run later on the shell's task pool. get_store and the in-memory commands
 * run at once on the calling thread. A StoreTable held by shared pointer maps names to ids and ids
 * to OpenStore entries, so spawned tasks keep both alive after handle() returns. A change to a
 * store opened with autoSave is answered only after a spawned save finishes.
 */
#include "platform/linux/plugins/store_plugin.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/linux/plugins/plugin_args.h"
#include "platform/store/store_name.h"

namespace tavik::plugins {
namespace {

using platform::KeyValueStore;

// One opened store with the options of the load that first opened it; held by shared pointer so a
// spawned reload or save keeps it alive.
struct OpenStore {
  std::shared_ptr<KeyValueStore> store;
  Json defaults = Json::object();  // what reset() restores, and what load() fills in
  bool auto_save = false;          // save after every change
};

// The resource ids of one shell. Shared with the tasks that outlive a request.
class StoreTable {
 public:
  // A name already in the table keeps its first id and the new entry is dropped, so two loads of
  // one name get the same id and only the first one's options count. Ids start at 1 and grow by
  // one per new name.
  std::uint64_t add(const std::string& name, std::shared_ptr<OpenStore> entry) {
    std::lock_guard lock(mutex_);
    if (auto it = rid_by_name_.find(name); it != rid_by_name_.end()) return it->second;
    const std::uint64_t rid = next_rid_++;
    by_rid_.emplace(rid, std::move(entry));
    rid_by_name_.emplace(name, rid);
    return rid;
  }

  std::optional<std::uint64_t> rid_of(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = rid_by_name_.find(name);
    if (it == rid_by_name_.end()) return std::nullopt;
    return it->second;
  }

  std::shared_ptr<OpenStore> find(std::uint64_t rid) const {
    std::lock_guard lock(mutex_);
    auto it = by_rid_.find(rid);
    return it == by_rid_.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, std::shared_ptr<OpenStore>> by_rid_;
  std::map<std::string, std::uint64_t, std::less<>> rid_by_name_;
};

// Checked before any argument is parsed, so an unknown command is rejected with the same not-found
// text run_on_store uses.
bool is_known_command(std::string_view command) {
  for (std::string_view known : {"load", "get_store", "set", "get", "has", "delete", "clear", "reset", "keys",
                                 "values", "entries", "length", "reload", "save"})
    if (command == known) return true;
  return false;
}

// Only these commands lead handle() to spawn the autoSave save; reload and save reach the disk on
// their own.
bool changes_content(std::string_view command) {
  return command == "set" || command == "delete" || command == "clear" || command == "reset";
}

// Reads the "path" argument and rejects a name that validate_store_name refuses, naming "path" in
// the error.
Result<std::string> store_name_arg(const PluginArgs& args) {
  auto path = args.string("path");
  if (!path) return path;
  if (auto valid = store::validate_store_name(*path); !valid) return args.invalid("path", valid.error());
  return path;
}

// Sets only keys the store lacks, so stored values win: defaults {a:1, b:2} over a store holding
// a=5 leave a=5 and add b=2.
void fill_defaults(KeyValueStore& store, const Json& defaults) {
  for (const auto& item : defaults.items())
    if (!store.has(item.key())) store.set(item.key(), item.value());
}

// Options are checked before the table is consulted, so bad options fail even for a store already
// open. When the name is already open, its existing id is returned and these options are ignored.
Result<Json> load(StoreTable& table, const PluginArgs& args, platform::ShellHandle& shell) {
  auto name = store_name_arg(args);
  if (!name) return Error{name.error()};
  auto options = args.optional_object("options");
  if (!options) return Error{options.error()};

  auto entry = std::make_shared<OpenStore>();
  if (options->has_value()) {
    const Json& opts = **options;
    if (auto it = opts.find("defaults"); it != opts.end() && !it->is_null()) {
      if (!it->is_object()) return args.mistyped("options", *it, "a map of default values under `defaults`");
      entry->defaults = *it;
    }
    if (auto it = opts.find("autoSave"); it != opts.end() && !it->is_null()) {
      if (it->is_boolean()) {
        entry->auto_save = it->get<bool>();
      } else if (it->is_number()) {
        entry->auto_save = true;  // a debounce delay: saving at once is never later than asked
      } else {
        return args.mistyped("options", *it, "a boolean or a number under `autoSave`");
      }
    }
  }

  if (auto rid = table.rid_of(*name)) return Json(*rid);
  // The shell opens the store file by name; defaults are filled in before the id is handed out, so
  // the page never sees the store without them.
  auto store = shell.store(*name);
  if (!store) return Error{store.error()};
  entry->store = std::move(store).value();
  fill_defaults(*entry->store, entry->defaults);
  return Json(table.add(*name, std::move(entry)));
}

// The commands that work on an open store, in memory (reload and save touch the disk).
Result<Json> run_on_store(std::string_view command, OpenStore& open, const PluginArgs& args) {
  // Dereferenced unchecked: entries reach here only through the table, and load sets the store
  // before adding the entry.
  KeyValueStore& store = *open.store;
  if (command == "set") {
    auto key = args.string("key");
    if (!key) return Error{key.error()};
    auto value = args.value("value");
    if (!value) return Error{value.error()};
    store.set(*key, std::move(value).value());
    return Json(nullptr);
  }
  if (command == "get" || command == "has" || command == "delete") {
    auto key = args.string("key");
    if (!key) return Error{key.error()};
    if (command == "has") return Json(store.has(*key));
    if (command == "delete") return Json(store.remove(*key));
    auto value = store.get(*key);
    // Answers [value, found] so the page can tell a stored null ([null, true]) from an absent key
    // ([null, false]).
    return Json::array({value ? *value : Json(nullptr), value.has_value()});
  }
  if (command == "clear") {
    store.clear();
    return Json(nullptr);
  }
  if (command == "reset") {
    // Clearing first means keys outside the defaults are removed and every default key gets its
    // default value back.
    store.clear();
    fill_defaults(store, open.defaults);
    return Json(nullptr);
  }
  if (command == "keys") return Json(store.keys());
  if (command == "values") return Json(store.values());
  if (command == "entries") {
    Json pairs = Json::array();
    const Json all = store.entries();
    // Turns the entries object into an array of [key, value] pairs.
    for (const auto& item : all.items()) pairs.push_back(Json::array({item.key(), item.value()}));
    return pairs;
  }
  if (command == "length") return Json(store.length());
  if (command == "reload") {
    if (auto reloaded = store.reload(); !reloaded) return Error{reloaded.error()};
    return Json(nullptr);
  }
  if (command == "save") {
    if (auto saved = store.save(); !saved) return Error{saved.error()};
    return Json(nullptr);
  }
  return make_error("Command plugin:store|" + std::string(command) + " not found");
}

class StorePlugin final : public platform::Plugin {
 public:
  std::string name() const override { return "store"; }

  void handle(std::string_view command, platform::CommandRequest& request,
              const std::shared_ptr<platform::ShellHandle>& shell) override {
    // Copied out so the spawned tasks can answer through it after handle() has returned.
    auto responder = request.responder;
    if (!is_known_command(command)) {
      responder->reject("Command plugin:store|" + std::string(command) + " not found");
      return;
    }
    auto parsed = PluginArgs::from(request, command);
    if (!parsed) {
      responder->reject(parsed.error());
      return;
    }
    // The arguments are copied: disk work runs later on the task pool.
    auto args_copy = std::make_shared<Json>(std::get<Json>(request.args));
    const std::string cmd(command);
    // Copied so the spawned load holds the table for as long as it runs.
    auto table = table_;

    if (cmd == "load") {
      shell->spawn([table, shell, args_copy, cmd, responder] {
        auto args = PluginArgs::from_json(*args_copy, cmd);
        answer(*responder, load(*table, *args, *shell));
      });
      return;
    }
    if (cmd == "get_store") {
      auto name = store_name_arg(*parsed);
      // get_store never opens a store: a name not yet loaded answers null instead of failing.
      if (!name) return responder->reject(name.error());
      auto rid = table->rid_of(*name);
      return answer(*responder, rid ? Json(*rid) : Json(nullptr));
    }

    auto rid = parsed->unsigned_integer("rid");
    if (!rid) return responder->reject(rid.error());
    auto open = table->find(*rid);
    if (!open) return responder->reject("No store is open with resource id " + std::to_string(*rid));

    if (cmd == "reload" || cmd == "save") {
      shell->spawn([open, args_copy, cmd, responder] {
        auto args = PluginArgs::from_json(*args_copy, cmd);
        answer(*responder, run_on_store(cmd, *open, *args));
      });
      return;
    }
    // Changes are made at once, so they keep the order in which the page sent them.
    auto outcome = run_on_store(cmd, *open, *parsed);
    // The save runs on the pool and the page's answer waits for it. A failed save rejects the
    // command even though the change is already made in memory. Failed commands and reads are
    // answered at once.
    if (outcome && open->auto_save && changes_content(cmd)) {
      shell->spawn([open, responder, value = std::move(outcome).value()]() mutable {
        if (auto saved = open->store->save(); !saved) return responder->reject(saved.error());
        responder->resolve(std::move(value));
      });
      return;
    }
    answer(*responder, std::move(outcome));
  }

 private:
  std::shared_ptr<StoreTable> table_ = std::make_shared<StoreTable>();
};

}  // namespace

// Each instance has its own table, so resource ids belong to one plugin instance.
std::unique_ptr<platform::Plugin> make_store_plugin_instance() { return std::make_unique<StorePlugin>(); }

}  // namespace tavik::plugins
