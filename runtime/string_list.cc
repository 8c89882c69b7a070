/*
 * Builds a list whose array is newly allocated but whose strings remain those of names, which must
 * therefore outlive it unchanged. No names give a null array.
 */
#include "runtime/string_list.h"

#include <cstdlib>

#include "base/exception.h"

namespace VTL {

void MakeStringList(const std::vector<std::string>& names, vtl_strings* list) {
  list->num_items = 0;
  list->items = nullptr;
  if (names.empty()) return;
  auto* items = static_cast<const char**>(std::malloc(names.size() * sizeof(const char*)));
  CheckParameter(items, "items_ptr", VTL_ERROR_BAD_PARAMETER);
  for (size_t i = 0; i < names.size(); ++i) items[i] = names[i].c_str();
  list->items = items;
  list->num_items = names.size();
}

}  // namespace VTL
