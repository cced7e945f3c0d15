import { afterEach, describe, expect, it } from 'vitest';
import { fromUtf8, installFakeHost, removeFakeHost, utf8 } from '../fakeHost';
import { currentWindowLabel, invoke } from './core';
import { readTextFile, readTextFilePieces, writeFile, writeTextFile, writeTextFilePieces } from './fs';

afterEach(removeFakeHost);

describe('invoke', () => {
  it.each<[string, () => unknown, string]>([
    ['a host text', () => Promise.reject('forbidden path: x'), 'forbidden path: x'],
    ['an error object', () => Promise.reject(new Error('transport coupé')), 'transport coupé'],
    ['a synchronous throw', () => { throw new TypeError('cassé'); }, 'cassé'],
  ])('rejects %s as a text', async (_case, behaviour, text) => {
    installFakeHost({});
    window.__VELORANE_HOST__!.invoke = behaviour as never;
    await expect(invoke('plugin:x|y')).rejects.toBe(text);
  });

  it('rejects with a text when there is no host', async () => {
    await expect(invoke('plugin:x|y')).rejects.toBeTypeOf('string');
  });

  it('reads the window label from the host metadata', () => {
    installFakeHost({}, 'main');
    expect(currentWindowLabel()).toBe('main');
  });
});

describe('file commands', () => {
  const path = 'C:\\Données\\facture 1.pdf';
  const headers = { path: encodeURIComponent(path), options: '{}' };

  it('sends bytes as the body with the encoded path and no options', async () => {
    const host = installFakeHost({ 'plugin:fs|write_file': () => null, 'plugin:fs|write_text_file': () => null });
    const bytes = new Uint8Array([37, 80, 68, 70]);
    await writeFile(path, bytes);
    await writeTextFile(path, 'Crème «été»');
    expect(host.calls[0]).toStrictEqual({ cmd: 'plugin:fs|write_file', payload: bytes, headers });
    expect(host.calls[1].headers).toStrictEqual(headers);
    expect(fromUtf8(host.calls[1].payload)).toBe('Crème «été»');
  });

  it.each<[string, number[], string]>([
    ['plain UTF-8', [0x43, 0x72, 0xc3, 0xa8, 0x6d, 0x65], 'Crème'],
    ['with a byte-order mark', [0xef, 0xbb, 0xbf, 0x43, 0x72, 0xc3, 0xa8, 0x6d, 0x65], 'Crème'],
    ['a malformed sequence', [0x41, 0xc3, 0x42, 0xff], 'A\uFFFDB\uFFFD'],
    ['empty', [], ''],
  ])('decodes %s', async (_case, bytes, text) => {
    const host = installFakeHost({ 'plugin:fs|read_text_file': () => new Uint8Array(bytes) });
    expect(await readTextFile(path)).toBe(text);
    expect(host.calls).toStrictEqual([{ cmd: 'plugin:fs|read_text_file', payload: { path } }]);
  });
});

describe('a text written in pieces', () => {
  const path = '/home/boutique/sauvegarde.qvbackup.json';
  const headers = { path: encodeURIComponent(path), options: '{}' };

  it('goes whole when it is one piece, else as one call whose pieces the host takes in order', async () => {
    const made: string[] = [];
    const host = installFakeHost({
      'plugin:fs|write_text_file': (call) => {
        made.push('answer');
        return call.pieces?.length ?? null;
      },
    });
    function* pieces(count: number) {
      for (let n = 1; n <= count; n += 1) {
        made.push(`piece ${n}`);
        yield utf8(`«${n}»`);
      }
    }
    await writeTextFilePieces(path, pieces(1));
    expect(host.calls[0]).toStrictEqual({ cmd: 'plugin:fs|write_text_file', payload: utf8('«1»'), headers });
    made.length = 0;
    await writeTextFilePieces(path, pieces(3));
    expect(host.calls[1].headers).toStrictEqual(headers);
    expect(host.calls[1].pieces!.map(fromUtf8)).toStrictEqual(['«1»', '«2»', '«3»']);
    expect(made).toStrictEqual(['piece 1', 'piece 2', 'piece 3', 'answer']);
  });

  it('throws the page’s own error when making a piece fails, and the host’s text when it refuses', async () => {
    const refusing = installFakeHost({ 'plugin:fs|write_text_file': () => { throw 'disk full'; } });
    function* failing() {
      yield utf8('a');
      yield utf8('b');
      throw new RangeError('Invalid string length');
    }
    await expect(writeTextFilePieces(path, failing())).rejects.toThrow(RangeError);
    await expect(writeTextFilePieces(path, [utf8('a'), utf8('b')])).rejects.toBe('disk full');
    expect(refusing.calls[1].pieces).toHaveLength(2);
  });

  it('reads a file in pieces through the text-read command', async () => {
    const bytes = new Uint8Array(9 << 20).fill(7);
    const host = installFakeHost({ 'plugin:fs|read_text_file': () => bytes });
    const pieces: Uint8Array[] = [];
    for await (const piece of readTextFilePieces(path)) pieces.push(piece);
    expect(pieces.map((piece) => piece.length)).toStrictEqual([4 << 20, 4 << 20, 1 << 20]);
    expect(host.calls).toStrictEqual([{ cmd: 'plugin:fs|read_text_file', payload: { path } }]);
  });
});
