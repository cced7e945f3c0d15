import { describe, expect, it } from 'vitest';
import { createA4Document, setTextStyle, textAt } from './page';
import { printableText } from './printable';
import { readPdf } from './testing/readPdf';

describe('printable form of a text', () => {
  it.each([
    ['the Western set as it is', 'é É À è ç œ « » – — ’ ° € Ÿ ½', 'é É À è ç œ « » – — ’ ° € Ÿ ½'],
    ['typographic spaces as a space', 'Parfum 50\u202fml\u00a0:\u2009ok\u3000fin', 'Parfum 50 ml : ok fin'],
    ['other dashes and quotes in their Western forms', 'a\u2011b\u2212c\u2015d \u2032e\u2033 \u201bf\u201f', "a-b-c-d 'e\" 'f\""],
    ['marked letters outside the set as their base letter', 'Ștefan Łódź Nguyễn Ǆ q\u0303', 'Stefan Lódz Nguyên DŽ q'],
    ['compatibility forms as their plain letters', 'ﬁn Ｓｏｉｎ ĳ', 'fin Soin ij'],
    ['anything else as "?"', '≥ 😀 漢字 Ω', '? ? ?? ?'],
    ['invisible signs dropped, line breaks kept', 'ab\u00adc\u200bd\r\ne\u2028f\tg', 'abcd\ne\nf g'],
  ])('%s', (_case, text, printable) => {
    expect(printableText(text)).toBe(printable);
  });

  it('prints as itself when read back', async () => {
    const doc = await createA4Document();
    setTextStyle(doc, { size: 10 });
    textAt(doc, 'Parfum 50\u202fml ≥ Ștefan 😀 œ € – «ok»', 20, 30);
    expect(readPdf(doc).pages[0].trim()).toBe('Parfum 50 ml ? Stefan ? œ € – «ok»');
  });
});
