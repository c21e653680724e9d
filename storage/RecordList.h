// Ordered lists of heap records, owned by the list.
#pragma once

#include <memory>
#include <vector>

template <typename T>
using RecordList = std::vector<std::unique_ptr<T>>;

template <typename T>
void vFunClearList(RecordList<T>* list) {
    if (list) list->clear();
}
