// The page's end of the host command channel: window.__VELORANE_HOST__.
//
// The web channel to the host lives in a world of its own (host-channel.js), which the
// page's scripts cannot reach: they see only the frozen interface below. Each call crosses
// to that world as the detail of a CALL event dispatched on the document (the world on the
// other side receives a copy), is validated and paced there, and is answered by an ANSWER
// event, or, for file contents fetched from the host, by a window message that hands the
// bytes over without copying them. Call:
//   { id, cmd, args, body, headers }
// args: the argument record as JSON text, or '' when the call carries raw bytes in body
// (a Uint8Array); headers: JSON text or ''. Answer:
//   { id, ok, value | bytes | error }   (a window message also has kind: ANSWER)
'use strict';

if (!window.__VELORANE_HOST__) {
  const CALL = 'velorane-host-call';
  const ANSWER = 'velorane-host-answer';
  // Taken now, before any script of the page can replace them.
  const dispatch = EventTarget.prototype.dispatchEvent.bind(document);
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
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.bytes instanceof Uint8Array ? answer.bytes : answer.value);
    else call.reject(String(answer.error));
  };
  // `detail` is read once: each reading from this world makes a fresh copy.
  document.addEventListener(ANSWER, (event) => settle(event.detail));
  window.addEventListener('message', (event) => {
    if (event.source === window && event.data && event.data.kind === ANSWER) settle(event.data);
  });

  const invoke = (cmd, payload, headers) =>
    new Promise((resolve, reject) => {
      const id = nextId;
      nextId = nextId >= 0x7ffffffe ? 1 : nextId + 1;
      const call = { id, cmd: '', args: '{}', body: null, headers: '' };
      try {
        call.cmd = String(cmd);
        if (payload instanceof Uint8Array || payload instanceof ArrayBuffer) {
          call.args = '';
          call.body = new Uint8Array(payload);
        } else if (payload !== undefined && payload !== null) {
          // A value JSON cannot hold (a function) gives no text at all: send null.
          call.args = JSON.stringify(payload) ?? 'null';
        }
        if (headers !== undefined && headers !== null) call.headers = JSON.stringify(headers) ?? '';
        pending.set(id, { resolve, reject });
        dispatch(new Custom(CALL, { detail: call }));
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
