/*
 * Reads one song by id and builds its slides: the body is transposed if asked, parsed, and only
 * then split to the line limit.
 */
#include "lyrics/song_load.h"

#include "lyrics/db_read.h"
#include "lyrics/lyric_parser.h"
#include "lyrics/slide_split.h"
#include "lyrics/transpose.h"

namespace vl::lyrics {
Result<Song> load_song(sqlite::Connection& db, std::int64_t id, std::uint32_t max_lines, int transpose) {
  auto st = VL_TRY(db.prepare("SELECT id, title, lang, body, author, key FROM songs WHERE id=?"));
  st.bind(1, id);
  if (!VL_TRY(st.step())) return fail(sqlite::kNoRows);
  Song song;
  song.id = st.get_int(0);
  song.title = VL_TRY(text_column(st, 1));
  song.lang = VL_TRY(text_column(st, 2));
  song.body = VL_TRY(text_column(st, 3));
  song.author = st.get_opt_text(4);
  song.original_key = st.get_opt_text(5);
  song.key = song.original_key;

  // A shift that reduces to zero skips the rewriting, so the body is parsed exactly as stored.
  const int shift = reduce_shift(transpose);
  if (shift == 0) {
    song.slides = parse_lyrics(song.body);
  } else {
    song.slides = parse_lyrics(transpose_body(song.body, shift));
    // A key that is not a chord is shown unchanged.
    if (song.key && is_chord(*song.key)) song.key = transpose_chord(*song.key, shift);
  }
  // Splitting works on parsed slides, so it comes last.
  if (max_lines != 0) song.slides = split_slides(std::move(song.slides), max_lines);
  return song;
}

}  // namespace vl::lyrics
