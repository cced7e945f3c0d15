// The page's end of the host command channel: window.__VELORANE_HOST__.
//
// The web channel to the host lives in a world of its own (host-channel.js), which the
// page's scripts cannot reach: they see only the frozen interface below. Each call crosses
// to that world as the detail of a CALL event dispatched on the document (the world on the
// other side receives a copy), is validated and paced there, and is answered by an ANSWER
// event, or, for file contents fetched from the host, by a window message that hands the
// bytes over without copying them. Call:
//   { id, cmd, args, body, headers, pieces }
// args: the argument record as JSON text, or '' when the call carries raw bytes in body
// (a Uint8Array); headers: JSON text or ''. Answer:
//   { id, ok, value | bytes | error }   (a window message also has kind: ANSWER)
// A raw body too long for one message is given to invoke as an async iterable of Uint8Array
// pieces: the call goes with pieces: true and no body, then each piece as a PIECE event
//   { id, body } ... { id, end: true }   or { id, giveUp: true } when making a piece failed
// and the next piece is asked of the iterable only once the host has taken an earlier one
// (an ANSWER { id, taken: true }), so the whole body is never held on either side.
'use strict';

if (!window.__VELORANE_HOST__) {
  const CALL = 'velorane-host-call';
  const ANSWER = 'velorane-host-answer';
  const PIECE = 'velorane-host-piece';
  // Pieces of one body on their way to the host at once: one written while the next travels.
  const PIECES_AHEAD = 2;
  // Taken now, before any script of the page can replace them.
  // The relay's own target (host-channel.js): its listeners outlive document.open().
  const channelTarget = window.visualViewport || document;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(channelTarget);
  const listenWindow = EventTarget.prototype.addEventListener.bind(window);
  const Custom = CustomEvent;
  const pending = new Map();
  // Ids start at a random point: an answer still due to the previous document (a message
  // box left open across a reload) must not settle a call of this one.
  let nextId = (crypto.getRandomValues(new Uint32Array(1))[0] % 0x3fffffff) + 1;

  const textOf = (e) => String(e && e.message ? e.message : e);

  const settle = (answer) => {
    if (answer === null || typeof answer !== 'object') return;
    const call = pending.get(answer.id);
    if (!call) return;
    if (answer.taken === true) {
      if (call.ahead > 0) call.ahead -= 1;
      if (call.wake) call.wake();
      return;
    }
    pending.delete(answer.id);
    if (call.wake) call.wake();
    // A body given up because a piece could not be made fails with that reason, once the
    // host has let go of what it had.
    if (call.failure !== undefined) call.reject(call.failure);
    else if (answer.ok) call.resolve(answer.bytes instanceof Uint8Array ? answer.bytes : answer.value);
    else call.reject(String(answer.error));
  };
  // `detail` is read once: each reading from this world makes a fresh copy.
  EventTarget.prototype.addEventListener.call(channelTarget, ANSWER, (event) => settle(event.detail));
  // Fetched bytes come as a window message; document.open() erases the window's listeners,
  // so the listener is put back (a second addition of the same one is no addition) at
  // every call.
  const onMessage = (event) => {
    if (event.source === window && event.data && event.data.kind === ANSWER) settle(event.data);
  };
  listenWindow('message', onMessage);

  const isPieces = (payload) =>
    payload !== null && typeof payload === 'object' && !ArrayBuffer.isView(payload) &&
    typeof payload[Symbol.asyncIterator] === 'function';

  // Sends a body's pieces in turn, asking for each once fewer than PIECES_AHEAD are on their way.
  const sendPieces = async (id, call, source) => {
    const sendPiece = (detail) => dispatch(new Custom(PIECE, { detail: { id, ...detail } }));
    let iterator;
    try {
      iterator = source[Symbol.asyncIterator]();
      for (;;) {
        while (pending.has(id) && call.ahead >= PIECES_AHEAD) {
          await new Promise((resolve) => {
            call.wake = resolve;
          });
          call.wake = null;
        }
        // Answered early (the host refused or failed): it takes no more pieces.
        if (!pending.has(id)) break;
        const next = await iterator.next();
        if (!pending.has(id)) break;
        if (next.done) {
          iterator = null;
          sendPiece({ end: true });
          return;
        }
        if (!(next.value instanceof Uint8Array)) throw new TypeError('a piece of a body must be a Uint8Array');
        call.ahead += 1;
        sendPiece({ body: next.value });
      }
      if (iterator && typeof iterator.return === 'function') await iterator.return();
    } catch (e) {
      if (!pending.has(id)) return;
      call.failure = textOf(e);
      sendPiece({ giveUp: true });
    }
  };

  const invoke = (cmd, payload, headers) =>
    new Promise((resolve, reject) => {
      const id = nextId;
      nextId = nextId >= 0x7ffffffe ? 1 : nextId + 1;
      const call = { id, cmd: '', args: '{}', body: null, headers: '', pieces: false };
      try {
        call.cmd = String(cmd);
        if (payload instanceof Uint8Array || payload instanceof ArrayBuffer) {
          call.args = '';
          call.body = new Uint8Array(payload);
        } else if (isPieces(payload)) {
          call.args = '';
          call.pieces = true;
        } else if (payload !== undefined && payload !== null) {
          // A value JSON cannot hold (a function) gives no text at all: send null.
          call.args = JSON.stringify(payload) ?? 'null';
        }
        if (headers !== undefined && headers !== null) call.headers = JSON.stringify(headers) ?? '';
        const waiting = { resolve, reject, ahead: 0, wake: null, failure: undefined };
        pending.set(id, waiting);
        listenWindow('message', onMessage);
        dispatch(new Custom(CALL, { detail: call }));
        if (call.pieces) sendPieces(id, waiting, payload);
      } catch (e) {
        pending.delete(id);
        reject(textOf(e));
      }
    });

  Object.defineProperty(window, '__VELORANE_HOST__', {
    value: Object.freeze({
      invoke,
      metadata: Object.freeze({ currentWindow: Object.freeze({ label: 'main' }) }),
    }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
}
