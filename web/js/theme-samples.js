// What the theme editor's preview shows: a few kinds of slide, so a theme can
// be tried on songs, passages in several versions and transliteration.
const line = (text, lang = 'en', extra = {}) => ({ text, lang, ...extra });

export const SAMPLES = Object.freeze({
  song: {
    label: 'Song lyrics',
    columns: [{ ref: '', lines: [line('Amazing grace, how sweet the sound'), line('That saved a wretch like me'), line('I once was lost, but now am found')] }],
  },
  verse: {
    label: 'Bible verse',
    columns: [{
      ref: 'John 3:16',
      lines: [line('For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life.')],
    }],
  },
  two: {
    label: 'Bible, two versions',
    columns: [
      { ref: 'യോഹന്നാൻ 3:16', lines: [line('തന്റെ ഏകജാതനായ പുത്രനിൽ വിശ്വസിക്കുന്ന ഏവനും നശിച്ചുപോകാതെ നിത്യജീവൻ പ്രാപിക്കേണ്ടതിന്നു ദൈവം അവനെ നല്കുവാൻ തക്കവണ്ണം ലോകത്തെ സ്നേഹിച്ചു.', 'ml')] },
      { ref: 'John 3:16', lines: [line('For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should not perish, but have everlasting life.')] },
    ],
  },
  three: {
    label: 'Bible, three versions',
    columns: [
      { ref: 'യോഹന്നാൻ 3:16', lines: [line('ദൈവം ലോകത്തെ ഇത്രയധികം സ്നേഹിച്ചു.', 'ml')] },
      { ref: 'யோவான் 3:16', lines: [line('தேவன் உலகத்தில் இவ்வளவாய் அன்புகூர்ந்தார்.', 'ta')] },
      { ref: 'John 3:16', lines: [line('For God so loved the world.')] },
    ],
  },
  translit: {
    label: 'Song with transliteration',
    columns: [{ ref: '', lines: [line('യേശു എൻ സ്വന്തം', 'ml', { first: true }), line('Yeshu en swantham', 'ml', { tl: true, first: true })] }],
  },
});

export const SAMPLE_INFO = Object.freeze({
  title: 'Amazing Grace',
  eventName: 'Sunday service',
  next: { lines: [line("'Twas grace that taught my heart to fear"), line('And grace my fears relieved')] },
  timer: { type: 'timer', mode: 'countdown', running: false, remainingMs: 272000 },
});
