// Test support: a stand-in for the shell's page interface that records every command.
import type { HostPayload } from './host/core';

export interface HostCall {
  cmd: string;
  payload?: HostPayload;
  headers?: Record<string, string>;
  /** A body sent in pieces: the pieces, taken one by one before the answer. */
  pieces?: Uint8Array[];
}

/** Answers one command; throw a text to make the host refuse it. */
export type HostAnswer = (call: HostCall) => unknown;

export interface FakeHost {
  calls: HostCall[];
  /** The commands sent, in order. */
  commands(): string[];
}

export function installFakeHost(answers: Record<string, HostAnswer>, label = 'main'): FakeHost {
  const calls: HostCall[] = [];
  window.__VELORANE_HOST__ = {
    metadata: { currentWindow: { label } },
    async invoke(cmd, payload, headers) {
      const call: HostCall = { cmd };
      if (payload !== undefined) call.payload = payload;
      if (headers !== undefined) call.headers = headers;
      calls.push(call);
      if (payload !== undefined && Symbol.asyncIterator in payload) {
        call.pieces = [];
        for await (const piece of payload as AsyncIterable<Uint8Array>) call.pieces.push(piece);
      }
      const answer = answers[cmd];
      if (!answer) throw `Command ${cmd} not found`;
      return answer(call);
    },
  };
  return { calls, commands: () => calls.map((call) => call.cmd) };
}

export function removeFakeHost(): void {
  delete window.__VELORANE_HOST__;
  delete window.brivantoApp;
}

/** A host answer that refuses with the given text, as the shell does. */
export function refuse(text: string): HostAnswer {
  return () => {
    throw text;
  };
}

export const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);
export const fromUtf8 = (bytes: unknown): string => new TextDecoder().decode(bytes as Uint8Array);
/** The text of a body sent whole or in pieces. */
export const bodyText = (call: HostCall): string =>
  call.pieces ? call.pieces.map((piece) => fromUtf8(piece)).join('') : fromUtf8(call.payload);
