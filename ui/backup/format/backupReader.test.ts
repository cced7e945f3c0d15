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
