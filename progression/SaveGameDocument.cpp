// The save document and the key-by-key merge.
//
// The document is an XML list of entries, each a Key and a Value whose xsi:type names the value's type:
//
//   <?xml version="1.0" encoding="utf-16"?>
//   <ArrayOfSaveKeyValue xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
//   xmlns:xsd="http://www.w3.org/2001/XMLSchema">
//     <SaveKeyValue>
//       <Key>death_tip_index</Key>
//       <Value xsi:type="xsd:int">3</Value>
//     </SaveKeyValue>
//   </ArrayOfSaveKeyValue>
//
// The declaration says utf-16 because saves have always been written through a text writer; the text we
// store and the bytes of the byte form are UTF-8 all the same, and the reader goes by the bytes. An entry
// whose value is none has no Value element.
#include <cmath>
#include <locale>
#include <string>
#include <string_view>

#include "engine/io/Log.h"
#include "engine/io/xml/Xml.h"
#include "progression/PlayerStats.h"
#include "progression/SaveGame.h"

using engine::Log;

namespace {

constexpr const char* kRoot = "ArrayOfSaveKeyValue";
constexpr std::string_view kRootEnd = "</ArrayOfSaveKeyValue>";

std::string WriteDocument(const SaveData& data) {
  SaveGame::KeyList list;
  list.reserve(data.size());
  for (const auto& [key, value] : data) list.push_back({key, value});
  engine::XmlWriteOptions options;
  options.byteOrderMark = false;
  options.encoding = "utf-16";
  return engine::Xml::Write(list, kRoot, options);
}

// The value under key when it holds the registered type; an absent key, a none and a value of another type
// all count as missing, which keeps the merge total for copies that disagree on a key's type.
const SaveValue* Present(const SaveData& map, const SaveKeySignature& sig) {
  const SaveValue* v = map.Find(sig.key);
  return v && SaveValueIs(*v, sig.type) ? v : nullptr;
}

// -1, 0 or 1 as a is less than, equal to or greater than b; both of type t. NaN compares as unordered (0),
// so the local value stays.
int Compare(const SaveValue& a, const SaveValue& b, SaveKeyType t) {
  switch (t) {
    case SaveKeyType::Int: {
      int32_t x = std::get<int32_t>(a), y = std::get<int32_t>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case SaveKeyType::Long: {
      int64_t x = std::get<int64_t>(a), y = std::get<int64_t>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case SaveKeyType::Float: {
      float x = std::get<float>(a), y = std::get<float>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case SaveKeyType::String: {
      const std::string& x = std::get<std::string>(a);
      const std::string& y = std::get<std::string>(b);
      // The player's own language decides the order of texts; the classic order when it cannot be had.
      static const std::locale locale = [] {
        try {
          return std::locale("");
        } catch (const std::runtime_error&) {
          return std::locale::classic();
        }
      }();
      const auto& collate = std::use_facet<std::collate<char>>(locale);
      int c = collate.compare(x.data(), x.data() + x.size(), y.data(), y.data() + y.size());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
  return 0;
}

std::optional<int32_t> IntIn(const SaveData& map, const std::string& key) {
  const SaveValue* v = map.Find(key);
  if (const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr) return *i;
  return std::nullopt;
}

}  // namespace

SaveDataPtr SaveGame::KeyListToDictionary(const std::optional<KeyList>& keyValues) {
  if (!keyValues) {
    Log::Info("KeyListToDictionary passed null array!");
    return nullptr;
  }
  auto map = std::make_shared<SaveData>();
  for (size_t i = 0; i < keyValues->size(); ++i) {
    const SaveKeyValue& entry = (*keyValues)[i];
    if (map->Contains(entry.Key)) {
      Log::Warning("KeyListToDictionary passed list with a duplicate entry! index " + std::to_string(i) +
                   " value: " + entry.Key);
      continue;
    }
    map->Set(entry.Key, entry.Value);
  }
  return map;
}

std::string SaveGame::ConvertKeysToText(const SaveData& data) { return WriteDocument(data); }

std::string SaveGame::ConvertKeysToBytes(const SaveData& data) { return WriteDocument(data); }

std::optional<SaveGame::KeyList> SaveGame::ParseLoadedText(const std::string& text, std::string* error) {
  // Old cloud blobs carry zero bytes after the document; nothing after the root's end tag counts. A key
  // cannot contain the end tag itself, since text is written escaped.
  std::string_view doc = text;
  if (size_t end = doc.find(kRootEnd); end != std::string_view::npos) doc = doc.substr(0, end + kRootEnd.size());
  KeyList list;
  std::string why;
  if (!engine::Xml::Read(doc, list, &why, kRoot)) {
    if (error) *error = why;
    return std::nullopt;
  }
  return list;
}

std::optional<SaveGame::KeyList> SaveGame::ParseLoadedBytes(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  std::string error;
  std::optional<KeyList> list = ParseLoadedText(*bytes, &error);
  if (!list) Log::Error("Couldn't read the saved game's data as a save document: " + error);
  return list;
}

SaveDataPtr SaveGame::MergeSaveDataDictionary(const SaveDataPtr& local, const SaveDataPtr& remote) {
  if (!local && !remote) {
    Log::Error("Both save data blobs are NULL");
    return nullptr;
  }
  if (!local) {
    Log::Info("First save data blob is NULL");
    return remote;
  }
  if (!remote) {
    Log::Info("Second save data blob is NULL");
    return local;
  }
  Log::Info("Merging save data. Local keys: " + std::to_string(local->size()) + " - Remote keys: " +
            std::to_string(remote->size()) + "default keys: " + std::to_string(sAllSaveKeys.size()));

  auto merged = std::make_shared<SaveData>();
  for (const SaveKeySignature& sig : sAllSaveKeys) {
    const SaveValue* l = Present(*local, sig);
    const SaveValue* r = Present(*remote, sig);
    if (!l && !r) {
      Log::Info("Save game merge - didn't find key in local or remote: " + sig.key + " assuming default value.");
      if (sig.HasDefault()) merged->Set(sig.key, sig.defaultVal);
    } else if (!r) {
      merged->Set(sig.key, *l);
    } else if (!l) {
      merged->Set(sig.key, *r);
    } else {
      const int c = Compare(*r, *l, sig.type);
      bool takeRemote = false;
      if (sig.updateType == SaveUpdateType::Greater) takeRemote = c > 0;
      else if (sig.updateType == SaveUpdateType::Lesser) takeRemote = c < 0;
      merged->Set(sig.key, takeRemote ? *r : *l);
    }
  }

  // The progress of an objective slot belongs to the objective that won the slot.
  for (int i = 0; i < PlayerStats::kSlotCount; ++i) {
    const std::string slotKey = PlayerStats::STATNAME_OBJECTIVE_SLOT + std::to_string(i);
    const std::string progressKey = PlayerStats::STATNAME_OBJECTIVE_PROGRESS + std::to_string(i);
    std::optional<int32_t> ls = IntIn(*local, slotKey), rs = IntIn(*remote, slotKey), ms = IntIn(*merged, slotKey);
    if (!ls || !rs || *ls == *rs) continue;
    if (ms == rs) {
      if (const SaveValue* rp = remote->Find(progressKey)) merged->Set(progressKey, *rp);
      Log::Info("merge, using remote objective progress for objective " + std::to_string(i));
    } else if (const SaveValue* lp = local->Find(progressKey)) {
      merged->Set(progressKey, *lp);
    }
  }

  // Experience counts towards the level it was earned in: a higher remote level brings its own experience.
  std::optional<int32_t> ll = IntIn(*local, PlayerStats::STATNAME_LEVEL),
                         rl = IntIn(*remote, PlayerStats::STATNAME_LEVEL);
  if (ll && rl && *ll < *rl) {
    if (const SaveValue* rx = remote->Find(PlayerStats::STATNAME_XP_TO_NEXT_LEVEL))
      merged->Set(PlayerStats::STATNAME_XP_TO_NEXT_LEVEL, *rx);
  }
  return merged;
}
