// Searching the in-memory song index: the songs of each phrase, the ones in all
// of them, scored as FTS5's bm25 scores them and ordered as SQLite orders them.
#include <algorithm>

#include "lyrics/bm25.h"
#include "lyrics/fts_query.h"
#include "lyrics/song_index.h"

namespace vl::lyrics {
namespace {

// bm25 ascending, then id: the order SQLite gives songs of equal score, since it
// reads the matches by id.
constexpr auto ranks_before = [](const SongIndex::Ranked& a, const SongIndex::Ranked& b) {
  // Ids differ between live songs, so no two entries compare equal. That matters because neither
  // std::nth_element nor std::sort keeps equal elements in their given order.
  return a.score < b.score || (a.score == b.score && a.id < b.id);
};

}  // namespace

// A term no song holds leaves out empty, which empties the whole answer, since a song must match
// every phrase.
void SongIndex::term_matches(std::string_view token, Matches& out) const {
  std::uint32_t term = terms_.find(token);
  if (term == TermTable::kNone) return;
  out.slots.reserve(postings_[term].size());
  out.freqs.reserve(postings_[term].size());
  postings_[term].for_each([&](std::uint32_t slot, std::uint32_t freq) {
    // A song written again gets a new slot while its old postings stay behind, so dead slots are
    // skipped here.
    if (!songs_[slot].alive) return;
    out.slots.push_back(slot);
    out.freqs.push_back(freq);
  });
}

// Terms sorted by bytes keep those sharing a prefix side by side, so one binary search finds the
// first and a forward walk finds the end. A song may hold several of them and must come out once,
// with its counts added.
void SongIndex::prefix_matches(std::string_view prefix, Matches& out) {
  auto first = std::lower_bound(terms_in_order_.begin(), terms_in_order_.end(), prefix,
                                [this](std::uint32_t t, std::string_view p) { return terms_.text(t) < p; });
  auto last = first;
  std::size_t postings = 0;
  while (last != terms_in_order_.end() && terms_.text(*last).starts_with(prefix)) postings += postings_[*last++].size();
  // A single term already has one posting per song, so nothing needs merging.
  if (last - first == 1) return term_matches(terms_.text(*first), out);
  // With 16000 songs, 999 postings are gathered and sorted (15984 < 16000), while 1000 go to the
  // counters, whose cost is a pass over every slot.
  if (postings * 16 < songs_.size()) {
    // Few: gather, order by song and add up each song's count.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
    all.reserve(postings);
    for (auto t = first; t != last; ++t)
      postings_[*t].for_each([&](std::uint32_t slot, std::uint32_t freq) { all.emplace_back(slot, freq); });
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.slots.reserve(all.size());
    out.freqs.reserve(all.size());
    for (const auto& [slot, freq] : all) {
      if (!songs_[slot].alive) continue;
      // Sorting put a song's entries next to each other: (3,5), (3,1), (7,1) become slots 3 and 7
      // with counts 6 and 1.
      if (!out.slots.empty() && out.slots.back() == slot) out.freqs.back() += freq;
      else {
        out.slots.push_back(slot);
        out.freqs.push_back(freq);
      }
    }
    return;
  }
  // Many (a short prefix): add up into one counter per song.
  std::vector<std::uint32_t>& counts = counts_;
  counts.resize(songs_.size(), 0);
  for (auto t = first; t != last; ++t)
    postings_[*t].for_each([&](std::uint32_t slot, std::uint32_t freq) { counts[slot] += freq; });
  out.slots.reserve(std::min(postings, songs_.size()));
  out.freqs.reserve(std::min(postings, songs_.size()));
  // Walking by slot number yields the ascending order the intersection in search needs.
  for (std::uint32_t slot = 0; slot < counts.size(); ++slot) {
    if (counts[slot] == 0) continue;
    if (songs_[slot].alive) {
      out.slots.push_back(slot);
      out.freqs.push_back(counts[slot]);
    }
    // Reset for dead songs too, or the next prefix search would start from leftover counts.
    counts[slot] = 0;
  }
}

// A word of several tokens ("don't", "a.b") is a phrase: FTS5 finds where its
// tokens stand next to each other.
Status SongIndex::fts_matches(sqlite::Connection& db, const std::string& word, bool prefix, Matches& out) const {
  auto hits = VL_TRY(phrase_hits(db, quote_phrase(word) + (prefix ? "*" : "")));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
  found.reserve(hits.size());
  for (const PhraseHit& h : hits) {
    auto slot = slot_of_.find(h.id);
    // Failing here ends the search before any row is handed, so the caller can still answer
    // another way.
    if (slot == slot_of_.end()) return fail("The song index is out of step with songs_fts");
    found.emplace_back(slot->second, h.freq);
  }
  // Slots do not follow ids once a song has been rewritten, so the hits are sorted by slot for the
  // binary searches in search.
  std::sort(found.begin(), found.end());
  for (const auto& [slot, freq] : found) {
    out.slots.push_back(slot);
    out.freqs.push_back(freq);
  }
  return {};
}

Result<bool> SongIndex::search(sqlite::Connection& db, const std::vector<std::string>& words, std::string_view lang,
                               std::size_t limit, const std::stop_token& stop, const SongHitSink& sink) {
  // The phrases FTS5 would keep: a word without any token is dropped.
  std::vector<Matches>& phrases = phrases_;
  // Counts the phrases in use. phrases_ may be longer, and entries from n on hold matches of
  // earlier searches, so every loop below stops at n.
  std::size_t n = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Decided by position among the words, before empty ones are dropped: if the last word yields
    // no token, the earlier words are still matched whole.
    bool prefix = i + 1 == words.size();
    std::vector<std::string> tokens;
    tokenizer_.tokenize(words[i], FTS5_TOKENIZE_QUERY | (prefix ? FTS5_TOKENIZE_PREFIX : 0),
                        [&](std::string_view token) { tokens.emplace_back(token); });
    if (tokens.empty()) continue;
    if (stop.stop_requested()) return false;
    if (phrases.size() <= n) phrases.emplace_back();
    Matches& m = phrases[n++];
    m.slots.clear();
    m.freqs.clear();
    if (tokens.size() > 1) VL_CHECK(fts_matches(db, words[i], prefix, m));
    else if (prefix) prefix_matches(tokens[0], m);
    else term_matches(tokens[0], m);
  }
  // True with no rows is a finished, empty answer; false is kept for a requested stop.
  if (n == 0) return true;

  std::optional<std::uint32_t> only_lang;
  if (!lang.empty()) {
    auto known = std::find(langs_.begin(), langs_.end(), lang);
    if (known == langs_.end()) return true;
    only_lang = static_cast<std::uint32_t>(known - langs_.begin());
  }
  if (stop.stop_requested()) return false;

  // Songs in every phrase, walked from the shortest list.
  std::size_t shortest = 0;
  // A song in every phrase is also in the shortest list, so walking that one tests the fewest
  // candidates.
  for (std::size_t i = 1; i < n; ++i)
    if (phrases[i].slots.size() < phrases[shortest].slots.size()) shortest = i;
  std::vector<std::size_t> cursor(n, 0);
  std::vector<std::uint32_t> freq(n);
  std::vector<double> idf(n);
  // Counted over all languages, as bm25 in the statement does; the language filter decides only
  // which songs are listed.
  for (std::size_t i = 0; i < n; ++i) idf[i] = bm25_idf(totals_.rows, static_cast<std::int64_t>(phrases[i].slots.size()));
  const double avgdl = bm25_avgdl(totals_.title_tokens + totals_.lyric_tokens, totals_.rows);
  std::vector<Ranked>& ranked = ranked_;
  ranked.clear();
  const auto& driver = phrases[shortest].slots;
  for (std::size_t k = 0; k < driver.size(); ++k) {
    std::uint32_t slot = driver[k];
    const Song& song = songs_[slot];
    if (only_lang && song.lang != *only_lang) continue;
    bool everywhere = true;
    for (std::size_t i = 0; i < n && everywhere; ++i) {
      if (i == shortest) {
        freq[i] = phrases[i].freqs[k];
        continue;
      }
      const auto& slots = phrases[i].slots;
      // Driver slots ascend, so each search can resume where the last one ended. For slots 4 and 9
      // against 2, 4, 7, 9 the cursor goes to 1, then to 3.
      auto at = std::lower_bound(slots.begin() + static_cast<std::ptrdiff_t>(cursor[i]), slots.end(), slot);
      cursor[i] = static_cast<std::size_t>(at - slots.begin());
      everywhere = at != slots.end() && *at == slot;
      if (everywhere) freq[i] = phrases[i].freqs[cursor[i]];
    }
    if (!everywhere) continue;
    const double length = static_cast<double>(song.sizes.title + song.sizes.lyrics);
    double score = 0.0;
    // Added in phrase order, because floating-point sums depend on the order and a differing last
    // bit could swap two close songs.
    for (std::size_t i = 0; i < n; ++i) score += bm25_share(idf[i], static_cast<double>(freq[i]), length, avgdl);
    // Negated as in bm25, so the best match has the lowest score.
    ranked.push_back({-1.0 * score, song.id, slot});
  }
  if (stop.stop_requested()) return false;

  if (ranked.size() > limit) {
    // Moves the best limit entries to the front unsorted, so that only those are sorted below. The
    // size test keeps the middle iterator short of the end.
    std::nth_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(limit), ranked.end(), ranks_before);
    ranked.resize(limit);
  }
  std::sort(ranked.begin(), ranked.end(), ranks_before);
  for (const Ranked& r : ranked) sink(r.id, songs_[r.slot].title, langs_[songs_[r.slot].lang]);
  return true;
}

// by_title_ holds live slots only and is already in order, so this needs no alive test and no
// sort. The limit counts songs handed, not songs passed over for their language.
void SongIndex::list(std::string_view lang, std::size_t limit, const SongHitSink& sink) const {
  std::size_t handed = 0;
  for (std::uint32_t slot : by_title_) {
    if (handed == limit) break;
    const Song& song = songs_[slot];
    if (!lang.empty() && langs_[song.lang] != lang) continue;
    sink(song.id, song.title, langs_[song.lang]);
    ++handed;
  }
}

}  // namespace vl::lyrics
