/*
 * Checks the path from typed song cards to stored text and back. compose_song_body turns stanzas
 * into one body with "#" headers and "~" transliteration lines, and parse_lyrics has to read that
 * body back into the same slides. song_from_input validates and cleans a whole song, taking its
 * body from the stanzas when they are given. The last tests cover the plain text built for
 * searching and the JSON form in which a song arrives.
 */
#include "lyrics/song_input.h"

#include <gtest/gtest.h>

#include "lyrics/lyric_parser.h"

namespace vl::lyrics {
namespace {

using Opt = std::optional<std::string>;

StanzaInput stanza(Opt label, Opt key, std::string lyrics, Opt translit = {}) {
  return StanzaInput{std::move(label), std::move(key), std::move(lyrics), std::move(translit)};
}

TEST(ComposeSongBody, NumbersVersesAndJoinsStanzas) {
  // The number counts verses, not stanzas: the chorus in between takes none, so the third card is
  // "Verse 2".
  EXPECT_EQ(compose_song_body({stanza("Verse", {}, "a"), stanza("Chorus", "c", "b"), stanza("Verse", {}, "c")}),
            "#Verse 1\na\n\n#Chorus @c\nb\n\n#Verse 2\nc");
  EXPECT_EQ(compose_song_body({}), "");
  // A stanza with blank lyrics is dropped before numbering, so the one after it is still "Verse
  // 1".
  EXPECT_EQ(compose_song_body({stanza("Verse", {}, " \n\t"), stanza("Verse", {}, "x")}), "#Verse 1\nx");
}

TEST(ComposeSongBody, StanzaCases) {
  struct Case { StanzaInput in; std::string out; };
  // A label that is just "verse" after trimming, in any case, gets a number; "Verse 3" and
  // "Verses" are kept as typed. Without a label there is no header, so the key is lost too. Blank
  // lines inside lyrics go, since a blank line separates stanzas. Tildes are stripped from a
  // transliteration line before its spaces are trimmed: "~~naan" gives "~ naan", but "  ~naan"
  // gives "~ ~naan".
  const Case cases[] = {
      {stanza("verse", {}, "a"), "#Verse 1\na"},
      {stanza("VERSE", {}, "a"), "#Verse 1\na"},
      {stanza(" Verse ", {}, "a"), "#Verse 1\na"},
      {stanza("Verse 3", {}, "a"), "#Verse 3\na"},
      {stanza("Verses", {}, "a"), "#Verses\na"},
      {stanza({}, "x", "a"), "a"},
      {stanza("  ", "x", "a"), "a"},
      {stanza("Bridge", "  ", "a"), "#Bridge\na"},
      {stanza(" Chorus ", " X ", "a"), "#Chorus @X\na"},
      {stanza({}, {}, "line one\r\n\r\n  line two  "), "line one\n  line two"},
      {stanza({}, {}, "#hash\n~tilde"), "#hash\n~tilde"},
      {stanza({}, {}, "a", "~~naan"), "a\n~ naan"},
      {stanza({}, {}, "a", "  ~naan"), "a\n~ ~naan"},
      {stanza({}, {}, "a", "~"), "a\n~ "},
      {stanza({}, {}, "a", "one\n\n two \r\n"), "a\n~ one\n~ two"},
  };
  for (const auto& c : cases) EXPECT_EQ(compose_song_body({c.in}), c.out) << c.in.lyrics;
}

TEST(ComposeSongBody, RoundTripsThroughTheParser) {
  std::vector<StanzaInput> cards = {stanza("Verse", {}, "[G]Morning [D]light\nfills the [C]room", "~ a\n~ b"),
                                    stanza("Chorus", "x", "Sing [Em]now"),
                                    stanza("Interlude", {}, "[C] [G]")};
  std::string body = compose_song_body(cards);
  std::vector<Slide> slides = parse_lyrics(body);
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0].label, "Verse 1");
  EXPECT_EQ(slides[0].key, "1");
  // raw keeps the chord brackets, which is what allows the slide to be composed again without
  // loss.
  EXPECT_EQ(slides[0].raw, cards[0].lyrics);
  EXPECT_EQ(slides[0].translit, "a\nb");
  EXPECT_EQ(slides[1].label, "Chorus");
  EXPECT_EQ(slides[1].custom_key, "x");
  EXPECT_EQ(slides[1].raw, "Sing [Em]now");
  EXPECT_EQ(slides[2].label, "Interlude");
  EXPECT_EQ(slides[2].text, "");
  // Composing the parsed slides again gives the same body.
  std::vector<StanzaInput> again;
  // The label is now "Verse 1", which is not numbered a second time, and translit has lost its
  // tildes and gets them back.
  for (const auto& s : slides)
    again.push_back(stanza(s.label, s.custom_key, s.raw, s.translit));
  EXPECT_EQ(compose_song_body(again), body);
}

TEST(ComposeSongBody, ANameWithAnAtSignComesBackWhole) {
  struct Case { Opt label; Opt key; std::string header; Opt custom_key; };
  // The parser takes the text after an "@" as the key. A name that holds one and has no key
  // therefore gets a bare "@" at the end; without it "#Room @3" would read as a room with key 3.
  const Case cases[] = {
      {"Hymn @ 7pm", {}, "#Hymn @ 7pm @", {}},
      {"Room @3", {}, "#Room @3 @", {}},
      {"@", " ", "#@ @", {}},
      {"Hymn @ 7pm", "x", "#Hymn @ 7pm @x", "x"},
      {"Chorus", {}, "#Chorus", {}},
  };
  for (const auto& c : cases) {
    std::string body = compose_song_body({stanza(c.label, c.key, "la")});
    EXPECT_EQ(body, c.header + "\nla");
    std::vector<Slide> slides = parse_lyrics(body);
    ASSERT_EQ(slides.size(), 1u) << body;
    EXPECT_EQ(slides[0].label, c.label) << body;
    EXPECT_EQ(slides[0].custom_key, c.custom_key) << body;
  }
}

SongInput input(std::string title, std::string lang, std::string body) {
  SongInput in;
  in.title = std::move(title);
  in.lang = std::move(lang);
  in.body = std::move(body);
  return in;
}

TEST(SongFromInput, ChecksInOrder) {
  struct Case { SongInput in; std::string error; };
  const Case cases[] = {
      {input(" \t", "en", ""), "Title is required"},
      {input("T", "en", " \n "), "Lyrics are required"},
      {input("T", "e", "x"), "Choose a language"},
      {input("T", "toolonglang", "x"), "Choose a language"},
      {input("T", "pt_BR", "x"), "Choose a language"},
      {input("T", "ml1", "x"), "Choose a language"},
      {input("T", "", "x"), "Choose a language"},
  };
  for (const auto& c : cases) {
    auto r = song_from_input(c.in);
    ASSERT_FALSE(r) << c.in.title;
    EXPECT_EQ(r.error(), c.error);
  }
  SongInput empty_cards = input("T", "en", "body text");
  // Stanzas that are present but empty still replace the body, so "body text" does not count.
  empty_cards.stanzas = std::vector<StanzaInput>{};
  EXPECT_EQ(song_from_input(empty_cards).error(), "Lyrics are required");
}

TEST(SongFromInput, CleansEveryField) {
  SongInput in = input("  Cafe\u0301 song ", " EN-GB ", "\r\n  a\r\nb  \r\n");
  in.author = "  ";
  in.key = " G\u0301 ";
  auto r = song_from_input(in);
  ASSERT_TRUE(r) << r.error();
  // The letter and its combining accent are joined into one character, so both ways of typing it
  // give equal text.
  EXPECT_EQ(r->title, "Caf\u00e9 song");
  EXPECT_EQ(r->lang, "en-gb");
  EXPECT_EQ(r->body, "a\nb");
  // A blank optional field becomes absent, not an empty string.
  EXPECT_EQ(r->author, std::nullopt);
  EXPECT_EQ(r->key, "\u01F4");
  in.stanzas = std::vector<StanzaInput>{stanza("Verse", {}, "x")};
  EXPECT_EQ(song_from_input(in)->body, "#Verse 1\nx");
  EXPECT_EQ(song_from_input(input("T", " EN ", "x"))->lang, "en");
}

TEST(BuildSearchText, SlidesAndTransliteration) {
  EXPECT_EQ(build_search_text(""), "");
  EXPECT_EQ(build_search_text("#Chorus @c\n[G]x\n~ y"), "x\ny");
  // Repeated slides are both kept, with a blank line between them.
  EXPECT_EQ(build_search_text("x\n~y\n\nx\n~y"), "x\ny\n\nx\ny");
  EXPECT_EQ(build_search_text("#Verse 1\n[C]one [G]two\n\nthree"), "one two\n\nthree");
}

TEST(SongInputReader, ObjectsArraysAndErrors) {
  auto read = [](const char* text) { return JsonReader<SongInput>::read(Json::parse(text)); };
  // null counts as absent for stanzas and author, and unknown keys are ignored.
  auto ok = read(R"({"title":"T","lang":"en","stanzas":null,"author":null,"extra":1})");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->body, "");
  EXPECT_FALSE(ok->stanzas);
  // The array form goes by position: title, lang, body, stanzas, author, key.
  auto arr = read(R"(["T","en","b",[{"label":"Verse","lyrics":"x"}],"A","G"])");
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->author, "A");
  ASSERT_TRUE(arr->stanzas);
  EXPECT_EQ((*arr->stanzas)[0].label, "Verse");

  EXPECT_EQ(read(R"({"lang":"en"})").error(), "missing field `title`");
  EXPECT_EQ(read(R"({"title":"T"})").error(), "missing field `lang`");
  // body may be left out, but an explicit null is an error.
  EXPECT_EQ(read(R"({"title":"T","lang":"en","body":null})").error(), "body: invalid type: null, expected a string");
  EXPECT_EQ(read(R"({"title":5,"lang":"en"})").error(), "title: invalid type: integer `5`, expected a string");
  EXPECT_EQ(read(R"({"title":"T","lang":"en","stanzas":[{"label":"x"}]})").error(),
            "stanzas: missing field `lyrics`");
  EXPECT_FALSE(read(R"("text")"));
  EXPECT_FALSE(read(R"([1,2,3,4,5,6,7])"));
}

}  // namespace
}  // namespace vl::lyrics
