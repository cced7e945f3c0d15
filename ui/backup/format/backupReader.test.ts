import { describe, expect, it } from 'vitest';
import { BackupTextReader, readBackupContent } from './backupReader';
import { buildShopRecords } from '../shopFixture';

const utf8 = (text: string) => new TextEncoder().encode(text);

/** The bytes cut at the given sizes in turn, so pieces end inside characters, texts and records. */
function* cut(bytes: Uint8Array, sizes: readonly number[]): Generator<Uint8Array> {
  let at = 0;
  for (let turn = 0; at < bytes.length; turn += 1) {
    const size = sizes[turn % sizes.length];
    yield bytes.subarray(at, at + size);
    at += size;
  }
}

type Outcome = { value: unknown } | { error: string };

async function viaReader(bytes: Uint8Array, sizes: readonly number[]): Promise<Outcome> {
  try {
    return { value: await readBackupContent(cut(bytes, sizes)) };
  } catch (error) {
    return { error: (error as Error).name };
  }
}

function viaJsonParse(bytes: Uint8Array): Outcome {
  try {
    return { value: JSON.parse(new TextDecoder().decode(bytes)) as unknown };
  } catch (error) {
    return { error: (error as Error).name };
  }
}

const SIZES: readonly (readonly number[])[] = [[1], [2, 3, 5], [7, 1, 64], [4096], [1 << 20]];

const backupText = (tables: object) =>
  JSON.stringify({ appCode: 'VELORANE', backupVersion: 1, exportedAt: '2024-05-31T11:05:07.123Z', tables }, null, 2);

/** Texts that start with an escape, in keys and values, with runs of backslashes and more escaped quotes than one. */
const ESCAPED_TEXTS = ['"', '\\', 'a"b', '\\"', '"""""x', '\\\\', '\n"', '\u0001\\', '"\\"\\\\"', ''];

/** A record of `count` such members: read member by member where it stands across a piece's edge. */
function escapedMembers(count: number): Record<string, string> {
  const record: Record<string, string> = {};
  for (let member = 0; member < count; member += 1) {
    const key = member % 7 === 0 ? `${ESCAPED_TEXTS[member % ESCAPED_TEXTS.length]}${member}` : `m${member}`;
    record[key] = ESCAPED_TEXTS[member % ESCAPED_TEXTS.length];
  }
  return record;
}

/** A table whose one record is `levels` times `open`, then `leaf` and the closings: nested far deeper than a piece. */
const nestedTable = (levels: number, open: string, leaf: string, close: string) =>
  `{"tables":{"products":[${open.repeat(levels)}${leaf}${close.repeat(levels)}],"sales":[{"id":1}]}}`;

const TEXTS: readonly [string, string][] = [
  ['a backup with odd values', backupText({
    products: [{ id: 1, name: 'Crème «éclat» 💄 \ud800 \\"]},:[{', buyPrice: null, entryDate: '2024-05-31T00:00:00.000Z' }],
    credits: [{ id: 2, paymentHistory: [{ amount: 1, paymentDate: '2024-06-01T00:00:00.000Z' }] }],
    personnel: [null, 7, -0, 1e999, 'texte', true, [1, [2, {}]], {}],
    config: [],
  })],
  ['texts full of escapes, with runs of backslashes before quotes', backupText({
    products: [{ id: 1, notes: `${'\n'.repeat(300)}\\"${'\\'.repeat(9)}"\\\\\u00e9\t"` }, { id: 2, name: '\\'.repeat(33) }],
    config: ['\\', '\\"', { k: '"\\"\\' }],
  })],
  ['escapes in keys and top-level texts', '{"ex\\"port\\\\":"a\\\\\\"b\\\\","tables":{"p\\\\":["\\\\"]}}'],
  ['a record of thousands of texts that start with an escape', backupText({ products: [escapedMembers(3000), { id: 2 }] })],
  ['the same record, compact', JSON.stringify({ tables: { products: [escapedMembers(3000)] } })],
  ['lists and objects nested deeper than a piece', nestedTable(2000, '[{"a":', '1', '}]')],
  ['nested lists beside records that end', nestedTable(1000, '[0,"\\"",{"b":[[]]},{"a":', '[]', '},"\\\\",{"c":{}}]')],
  ['lists nested alone', nestedTable(3000, '[[],[', '"x"', ']]')],
  ['a deep nesting closed by the wrong bracket', nestedTable(2000, '[{"a":', '1', '}]').replace('1}]', '1]]')],
  ['a deep nesting cut short', nestedTable(2000, '[{"a":', '1', '}]').slice(0, 14_000)],
  ['a deep nesting with a fault in its innermost record', nestedTable(2000, '[{"a":', '1', '}]').replace('1}]', '1,}]')],
  ['members in another order, compact', '{"tables":{"sales":[{"id":1}],"b":{"x":[1]},"c":"t","d":[]},"appCode":"QUIRELMA","backupVersion":1}'],
  ['twins: the later wins at the earlier place', '{"a":1,"tables":{"p":[1],"p":[2,3]},"a":2,"tables":{"q":[4]}}'],
  ['«__proto__» members as own data', '{"__proto__":{"x":1},"tables":{"__proto__":[1],"toString":[2]}}'],
  ['white space of every kind', ' \t\r\n{ \t\r\n"tables" \n: \r{ "p" :\t[ 1 ,\n2\t] } , "x" : [ ] }\n\t '],
  ['a byte-order mark', '\uFEFF{"tables":{}}'],
  ['an empty object', '{}'],
  ['values that are not objects', '[1,{"tables":{}}]'],
  ['a number', ' 12 '],
  ['not JSON', 'pas du JSON'],
  ['an empty file', ''],
  ['only white space', ' \n '],
  ['an unclosed object', '{"tables":{"p":[1,2]}'],
  ['a trailing comma in a table', '{"tables":{"p":[1,]}}'],
  ['a leading comma in a table', '{"tables":{"p":[,1]}}'],
  ['two records without a comma', '{"tables":{"p":[1 2]}}'],
  ['a record broken inside', '{"tables":{"p":[{"id":1,}]}}'],
  ['mismatched brackets', '{"tables":{"p":[{"id":[1}]}]}}'],
  ['a key that is not a text', '{tables:{}}'],
  ['a missing colon', '{"tables" {}}'],
  ['text after the object', '{"tables":{}} x'],
  ['a second object', '{}{}'],
  ['an unfinished text', '{"tables":{"p":["abc'],
  ['a bad escape in a key', '{"ta\\xbles":{}}'],
  ['a raw control character in a short text of a long record', `{"tables":{"p":[{"a":"x\ty","b":"${'z'.repeat(5000)}"}]}}`],
  ['a raw control character in a key', '{"a\u0001":1}'],
  ['a space that JSON does not know', '{\u00a0"tables":{}}'],
  ['a bare word as a value', '{"a": tru}'],
];

describe('readBackupContent', () => {
  it.each(TEXTS)('reads %s as JSON.parse does, however the bytes are cut', async (_case, text) => {
    const bytes = utf8(text);
    const expected = viaJsonParse(bytes);
    for (const sizes of SIZES) expect(await viaReader(bytes, sizes)).toStrictEqual(expected);
  });

  it('reads malformed UTF-8 as replacement characters, as a whole decoding does', async () => {
    const bytes = utf8('{"tables":{"p":["é€💄"]},"x":"é"}');
    bytes[bytes.indexOf(0xc3)] = 0xff;
    bytes[bytes.length - 3] = 0xc3;
    for (const sizes of SIZES) expect(await viaReader(bytes, sizes)).toStrictEqual(viaJsonParse(bytes));
  });

  it('reads a shop of thousands of records, and every prefix of a small one is refused as JSON.parse refuses it', async () => {
    const large = utf8(backupText(buildShopRecords(1500)));
    for (const sizes of [[65_536], [1 << 20], [333_333]]) expect(await viaReader(large, sizes)).toStrictEqual(viaJsonParse(large));
    const small = utf8(backupText({ products: [{ id: 1, name: 'Crème' }, { id: 2 }], config: [] }));
    for (let length = 0; length < small.length; length += 1) {
      const prefix = small.subarray(0, length);
      expect(await viaReader(prefix, [3])).toStrictEqual(viaJsonParse(prefix));
    }
  });

  it('names the place of a fault in the structure; a text that is no object keeps JSON.parse’s own message', () => {
    const reader = new BackupTextReader();
    reader.push('{"tables": {"products": [1, 2');
    expect(() => reader.push(' 3]}}')).toThrow('Le fichier n’est pas un JSON valide : « 3 » inattendu à la position 30.');
    let parseMessage = '';
    try {
      JSON.parse('pas du JSON');
    } catch (error) {
      parseMessage = (error as Error).message;
    }
    const other = new BackupTextReader();
    other.push('pas du JSON');
    expect(() => other.finish()).toThrow(parseMessage);
  });

  it('rejects with the failure of the pieces themselves', async () => {
    async function* failing() {
      yield utf8('{"tables":');
      throw new Error('lecture interrompue');
    }
    await expect(readBackupContent(failing())).rejects.toThrow('lecture interrompue');
  });
});
