/*
 * Collects the row's file names before the transaction, because the DELETE takes away the record
 * of them, and touches the files only once the database work has been committed.
 */
#include "media/media_delete.h"

#include <string>
#include <vector>

#include "media/media.h"

namespace vl::media {

Status delete_media_row(sqlite::Connection& db, const std::filesystem::path& media_dir, std::int64_t id,
                        FileSystem& fs) {
  // The names the row holds; when they cannot be read, no file is removed.
  std::vector<std::string> names;
  if (auto st = db.prepare("SELECT file, thumb FROM media WHERE id=?")) {
    st->bind(1, id);
    if (auto row = st->step(); row && *row) {
      // A null column, or a name that is_bare_file_name rejects, is skipped: the row still goes,
      // but that name is never joined to the folder.
      for (int c = 0; c < 2; ++c)
        if (auto name = st->get_opt_text(c); name && is_bare_file_name(*name)) names.push_back(*name);
    }
  }

  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  for (const char* sql : {"UPDATE events SET bg_mode='inherit', bg_media=NULL WHERE bg_media=?",
                          "UPDATE event_items SET bg_mode='inherit', bg_media=NULL WHERE bg_media=?",
                          "DELETE FROM media WHERE id=?"}) {
    auto st = VL_TRY(db.prepare(sql));
    st.bind(1, id);
    VL_CHECK(st.run());
  }
  VL_CHECK(tx.commit());

  for (const auto& name : names) (void)fs.remove(media_folder_join(media_dir, name));
  return ok();
}

}  // namespace vl::media
