/*
 * Merges and prunes the saved-records array by splicing the elements' original text.
 * splitJsonArray gives each element's span, id and timestamp. The lists are combined, ordered and
 * cut as spans, and arrayText joins them back with commas. Each view points into `stored` or
 * `records`, which stay alive through each call.
 */
#include "record_list.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "json_scan.h"

namespace pawnforge {

namespace {

struct IdHash {
  std::size_t operator()(const RecordId& id) const { return id.hash(); }
};

std::vector<ArrayItem> storedItems(const std::optional<std::string>& stored) {
  if (!stored) return {};
  auto items = splitJsonArray(*stored);
  return items ? std::move(*items) : std::vector<ArrayItem>{};
}

std::string arrayText(const std::vector<ArrayItem>& items) {
  // The size counts two brackets plus each text and one comma, which reserves one byte more than
  // needed.
  std::size_t size = 2;
  for (const auto& item : items) size += item.text.size() + 1;
  std::string text;
  text.reserve(size);
  text += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    text += items[i].text;
  }
  text += ']';
  return text;
}

}  // namespace

Result<std::string> upsertRecords(const std::optional<std::string>& stored,
                                  std::string_view records, std::size_t cap) {
  auto added = splitJsonArray(records);
  if (!added) return fail(kBadRecords);
  for (const auto& item : *added)
    if (!item.text.starts_with('{')) return fail(kBadRecords);

  std::unordered_set<RecordId, IdHash> ids;
  // Only stored records are checked against the set, so duplicates among the new records are all
  // kept.
  for (const auto& item : *added) ids.insert(item.id);
  std::vector<ArrayItem> list = std::move(*added);
  for (auto& item : storedItems(stored))
    if (!ids.contains(item.id)) list.push_back(std::move(item));
  // The sort is stable, so equal timestamps keep new records before stored ones. For example, new
  // t=5 with stored t=9 and t=5 gives [stored 9, new 5, stored 5].
  std::stable_sort(list.begin(), list.end(), [](const ArrayItem& a, const ArrayItem& b) {
    return a.timestamp > b.timestamp;
  });
  if (list.size() > cap) list.resize(cap);
  return arrayText(list);
}

std::string removeRecords(const std::optional<std::string>& stored, std::string_view id) {
  // Only text ids can match, so a stored numeric id 7 is not removed by the id "7".
  RecordId gone{RecordId::Kind::Text, std::string(id), 0};
  auto list = storedItems(stored);
  std::erase_if(list, [&gone](const ArrayItem& item) { return item.id == gone; });
  return arrayText(list);
}

}  // namespace pawnforge
