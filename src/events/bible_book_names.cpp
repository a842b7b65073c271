#include "events/bible_book_names.h"

#include "bible/books.h"
#include "bible/registry.h"

namespace vl::events {

Result<BookList> read_bible_book_list(Dbs& dbs, std::string_view version) {
  auto handle = VL_TRY(bible::open_bible(dbs, version));
  // Taken after the events store and the song library, held only for the read.
  auto db = VL_TRY(handle->db.lock());
  bool malayalam = bible::is_malayalam_bible(dbs, version);
  auto books = VL_TRY(logged(bible::load_books(db->db(), malayalam)));
  BookList out;
  out.reserve(books.size());
  for (auto& book : books) out.emplace_back(std::move(book.usfm), std::move(book.name));
  return out;
}

}  // namespace vl::events
