// Converts a SWORD Bible module into a Bible file of the data folder:
//   sword_bible SWORD_DIR MODULE OUTPUT.sqlite
// Verse text is the module's plain text: no notes, headings, Strong's numbers
// or morphology; the pilcrows the modules carry stay in, since the reader drops
// them. Verses the module leaves empty, and the later verses of a linked range
// (which only repeat the first verse's entry), are left out.
#include <markupfiltmgr.h>
#include <swfilter.h>
#include <swmgr.h>
#include <swmodule.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <versekey.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "bible-data/bible_file.h"
#include "bible-data/book_codes.h"
#include "bible-data/osis_text.h"
#include "core/text.h"

namespace fs = std::filesystem;
using vl::fail;
using vl::Result;
using vl::Status;
using namespace vl::bible_data;

namespace {

std::string config_entry(const sword::SWModule& m, const char* key) {
  const char* v = m.getConfigEntry(key);
  return v ? v : "";
}

// "en" gives "English": the file names the language, not its code.
std::string english_language_name(const std::string& code) {
  icu::UnicodeString name;
  icu::Locale(code.c_str()).getDisplayLanguage(icu::Locale::getEnglish(), name);
  std::string out;
  name.toUTF8String(out);
  return out;
}

// The module's release date ("2022-12-21") as a number that grows with each release.
std::optional<std::int64_t> revision_of(const std::string& version_date) {
  std::string digits;
  for (char c : version_date)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() != 8) return std::nullopt;
  return std::stoll(digits);
}

// SWORD's own English book names number the books in Roman numerals ("I Samuel").
std::string arabic_numbered(std::string name) {
  for (auto [roman, arabic] : {std::pair{"III ", "3 "}, {"II ", "2 "}, {"IV ", "4 "}, {"I ", "1 "}})
    if (name.starts_with(roman)) return arabic + name.substr(std::string_view(roman).size());
  return name;
}

void switch_off_every_option(sword::SWMgr& mgr) {
  for (const auto& option : mgr.getGlobalOptions())
    for (const auto& value : mgr.getGlobalOptionValues(option.c_str()))
      if (value == "Off") mgr.setGlobalOption(option.c_str(), "Off");
}

// Runs on each raw entry before SWORD's own filters. Those would drop a note
// and the space it stood for together, and they keep the headings before a
// verse in its text unless they also build the entry attributes, which costs
// more than all the rest.
class VerseTextFilter : public sword::SWFilter {
 public:
  char processText(sword::SWBuf& text, const sword::SWKey*, const sword::SWModule*) override {
    text = drop_preverse(drop_notes(std::string_view(text.c_str(), text.length()))).c_str();
    return 0;
  }
};

class ModuleReader {
 public:
  explicit ModuleReader(sword::SWModule& m) : m_(m), key_(dynamic_cast<sword::VerseKey*>(m.createKey())) {}

  Result<BibleText> read() {
    if (!key_) return fail(std::string("the module ") + m_.getName() + " is not a Bible");
    BibleText bible;
    bible.meta = meta();
    key_->setIntros(true);
    for (char t = 1; t <= key_->getTestamentMax(); ++t) {
      key_->setTestament(t);
      for (char b = 1; b <= key_->getBookMax(); ++b) VL_CHECK(read_book(t, b, bible));
    }
    if (bible.verses.empty()) return fail(std::string("the module ") + m_.getName() + " holds no verse text");
    return bible;
  }

 private:
  BibleMeta meta() const {
    BibleMeta meta;
    meta.title = vl::text::clean(m_.getDescription());
    std::string abbreviation = vl::text::clean(config_entry(m_, "Abbreviation"));
    if (!abbreviation.empty()) meta.abbreviation = abbreviation;
    meta.language = english_language_name(m_.getLanguage());
    meta.revision = revision_of(config_entry(m_, "SwordVersionDate"));
    return meta;
  }

  void position(char testament, char book, int chapter, int verse) {
    key_->setTestament(testament);
    key_->setBook(book);
    key_->setChapter(chapter);
    key_->setVerse(verse);
    m_.setKey(*key_);
  }

  Status read_book(char testament, char book, BibleText& bible) {
    position(testament, book, 0, 0);
    const std::string osis_book = key_->getOSISBookName();
    const std::string intro = m_.getRawEntry();
    const int chapters = key_->getChapterMax();
    std::size_t first_verse = bible.verses.size();
    std::int64_t last_chapter = 0;
    for (int c = 1; c <= chapters; ++c) {
      position(testament, book, c, 1);
      const int verses = key_->getVerseMax();
      std::unique_ptr<sword::SWKey> previous;
      std::string previous_text;
      for (int v = 1; v <= verses; ++v) {
        position(testament, book, c, v);
        std::string text = vl::text::clean(m_.stripText());
        // Only a text equal to the one before can come from a link; the index decides.
        bool linked = previous && text == previous_text && m_.isLinked(previous.get(), key_.get());
        previous.reset(key_->clone());
        previous_text = text;
        if (linked || text.empty()) continue;
        bible.verses.push_back({bible.books.size(), c, v, std::move(text)});
        last_chapter = c;
      }
    }
    if (bible.verses.size() == first_verse) return {};
    auto usfm = usfm_code(osis_book);
    if (!usfm) return fail("no USFM code for the book " + osis_book + " of the module " + m_.getName());
    BookTitles titles = book_titles(intro, osis_book);
    bible.books.push_back({std::string(*usfm), titles.short_name.value_or(arabic_numbered(key_->getBookName())),
                           titles.long_name, last_chapter});
    return {};
  }

  sword::SWModule& m_;
  std::unique_ptr<sword::VerseKey> key_;
};

Result<BibleText> read_module(const fs::path& sword_dir, const std::string& name) {
  VerseTextFilter verse_text;  // outlives the manager, whose module holds it
  sword::SWMgr mgr(sword_dir.c_str(), true, new sword::MarkupFilterMgr(sword::FMT_PLAIN), false, false);
  sword::SWModule* m = mgr.getModule(name.c_str());
  if (!m) return fail("the SWORD module " + name + " is not installed in " + sword_dir.string());
  switch_off_every_option(mgr);
  m->setProcessEntryAttributes(false);
  m->addRawFilter(&verse_text);
  return ModuleReader(*m).read();
}

bool is_bible_id(const std::string& stem) { return std::regex_match(stem, std::regex("[a-z0-9_]+")); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SWORD_DIR MODULE OUTPUT.sqlite\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[3];
  if (out.extension() != ".sqlite" || !is_bible_id(out.stem().string())) {
    std::fprintf(stderr, "sword_bible: %s: the file must be named {id}.sqlite with an id of a-z, 0-9 and _\n", argv[3]);
    return 2;
  }
  auto started = std::chrono::steady_clock::now();
  auto bible = read_module(argv[1], argv[2]);
  Status st = bible ? write_bible_file(out, *bible) : Status(fail(bible.error()));
  if (!st) {
    std::fprintf(stderr, "sword_bible: %s\n", st.error().message.c_str());
    return 1;
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %zu books, %zu verses from %s in %lld ms\n", out.filename().c_str(), bible->books.size(),
              bible->verses.size(), argv[2], static_cast<long long>(ms));
  return 0;
}
