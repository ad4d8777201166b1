// A map from text keys to values that remembers the order keys were first added in. Files we write list
// their entries in this order, so a file read and written back keeps its layout.
//
//   engine::OrderedMap<int32_t> counts;
//   counts.Set("TriCount", 150);            // a new key goes to the end
//   counts.Set("TriCount", 200);            // an existing key keeps its place
//   if (const int32_t* n = counts.Find("TriCount")) ...
//   for (const auto& [key, value] : counts) ...
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <class V>
class OrderedMap {
public:
  using Entry = std::pair<std::string, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  void Set(std::string key, V value) {
    auto it = mIndex.find(key);
    if (it != mIndex.end()) {
      mEntries[it->second].second = std::move(value);
      return;
    }
    mIndex.emplace(key, mEntries.size());
    mEntries.emplace_back(std::move(key), std::move(value));
  }

  const V* Find(std::string_view key) const {
    auto it = mIndex.find(std::string(key));
    return it == mIndex.end() ? nullptr : &mEntries[it->second].second;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  V Get(std::string_view key, V fallback) const {
    const V* v = Find(key);
    return v ? *v : fallback;
  }

  size_t size() const { return mEntries.size(); }
  bool empty() const { return mEntries.empty(); }
  void Clear() {
    mEntries.clear();
    mIndex.clear();
  }
  const_iterator begin() const { return mEntries.begin(); }
  const_iterator end() const { return mEntries.end(); }

  // Same entries in the same order.
  bool operator==(const OrderedMap& o) const { return mEntries == o.mEntries; }

private:
  std::vector<Entry> mEntries;
  std::unordered_map<std::string, size_t> mIndex;
};

}  // namespace engine
