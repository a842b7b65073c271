// The run sheet's Bible titles read their book names from the installed
// versions, in each version's own language.
#pragma once
#include <string_view>

#include "events/item_list.h"
#include "lib/dbs.h"

namespace vl::events {

// The version's book list as the Bible views show it (Malayalam names for a
// Malayalam version). "unknown translation: {id}" for a version that is not
// installed; a list that cannot be read is an error marked for the log.
Result<BookList> read_bible_book_list(Dbs& dbs, std::string_view version);

}  // namespace vl::events
