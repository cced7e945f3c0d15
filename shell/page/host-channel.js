// The host's end of the page's command calls, in a script world of its own.
//
// The host wraps this file together with Qt's qwebchannel.js in one function scope and
// runs it in a world apart from the page's scripts: the web channel transport exists only
// here, so the page can neither reach the bridge object's other members nor send the
// channel anything but the well-formed calls made below. Calls come from host.js in the
// page's world as CALL events on the document; each one is checked, then sent when its
// turn comes: at most MAX_IN_FLIGHT calls, and MAX_CHARS_IN_FLIGHT characters of them (a
// larger call goes alone), are with the host at once, so a page that floods is answered at
// the pace the host keeps and the waiting calls stay in the page's memory, not the host's.
// Every call that carries an id is answered.
//
// A call whose raw body comes in pieces (PIECE events after its CALL, see host.js) counts as
// one call in flight: when its turn comes it is opened, its pieces follow as they come, and
// each piece the host has written is reported to the page, which then makes another.
//
// Wire format over the `veloraneHost` object:
//   invoke(id, call, body)  call: JSON text {cmd, args, headers, document}, where args and
//                           headers are JSON texts ('' args: the call carries raw bytes,
//                           Base64 in body) and document is this document's address
//   openBody(id, call)      the same call, its raw bytes to come in pieces:
//   writeBody(id, piece)      one piece, Base64, in order
//   endBody(id, complete)     the last piece was sent (true), or the body is given up (false)
//   bodyTaken(id)           the host has written one piece of the body of call id
//   answered(id, answer)    answer: JSON text {ok, value} | {ok, base64} | {ok, pickup}
//                           | {ok: false, error}; a pickup names bytes to fetch, once,
//                           from the shell's own origin.
'use strict';

(() => {
  const CALL = 'velorane-host-call';
  const ANSWER = 'velorane-host-answer';
  const PIECE = 'velorane-host-piece';
  // The host's limit of one piece (shell/qt/host_bridge.hpp), in bytes before Base64.
  const MAX_PIECE_BYTES = 24 * 1024 * 1024;
  const MAX_IN_FLIGHT = 64;
  // Pieces of a body the relay sends itself that may wait in the host (its limit is four).
  const PIECES_AHEAD = 2;
  const MAX_CHARS_IN_FLIGHT = 64 * 1024 * 1024;
  // The host's own limits of one call (shell/qt/page_request.hpp): a call beyond them is
  // answered here, before its text is built up in the host only to be refused there.
  const MAX_CALL_CHARS = 16 * 1024 * 1024;
  const MAX_BODY_BASE64_CHARS = 256 * 1024 * 1024;
  const PICKUP_PATH = '/.velorane/answer/';

  const post = window.postMessage.bind(window);
  // The calls and answers travel as events on the window's visual viewport: document.open()
  // erases every listener of the document and the window (and with them the relay), not
  // those of the viewport, which stays the same object for the window's whole life.
  const channelTarget = window.visualViewport || document;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(channelTarget);
  const listen = EventTarget.prototype.addEventListener.bind(channelTarget);
  // Calls not sent yet, oldest first from `head` (a flood can queue a great many: taking
  // from the front must not move the rest).
  let waiting = [];
  let head = 0;
  const sent = new Map(); // channel id -> { pageId, chars, user }
  // Raw bodies too large for one message, which the relay itself sends in pieces, by channel id.
  const fed = new Map();
  // Calls whose body comes in pieces, by the page's id, until they are answered.
  const bodies = new Map(); // page id -> call
  let host = null;
  let inFlight = 0;
  let charsInFlight = 0;
  // Calls in flight that wait for the user (a dialog): a large call need not wait for them.
  let userInFlight = 0;
  let nextId = (crypto.getRandomValues(new Uint32Array(1))[0] % 0x3fffffff) + 1;

  const textOf = (e) => String(e && e.message ? e.message : e);

  // Fetched file contents are handed over as a window message that moves their buffer
  // (an event's detail would be copied); every other answer is an ANSWER event.
  const answerPage = (pageId, answer, transfer) => {
    if (transfer) post({ kind: ANSWER, id: pageId, ...answer }, '*', transfer);
    else dispatch(new CustomEvent(ANSWER, { detail: { id: pageId, ...answer } }));
  };

  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const CODES = new Uint8Array(64).map((_, i) => ALPHABET.charCodeAt(i));
  const ascii = new TextDecoder();

  // Base64 through typed arrays: a file of a hundred megabytes takes a fraction of a second.
  const toBase64 = (bytes) => {
    const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
    let o = 0;
    let i = 0;
    for (; i + 2 < bytes.length; i += 3) {
      const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      out[o++] = CODES[n >> 18];
      out[o++] = CODES[(n >> 12) & 63];
      out[o++] = CODES[(n >> 6) & 63];
      out[o++] = CODES[n & 63];
    }
    if (i < bytes.length) {
      const n = (bytes[i] << 16) | (i + 1 < bytes.length ? bytes[i + 1] << 8 : 0);
      out[o++] = CODES[n >> 18];
      out[o++] = CODES[(n >> 12) & 63];
      out[o++] = i + 1 < bytes.length ? CODES[(n >> 6) & 63] : 61;
      out[o++] = 61;
    }
    return ascii.decode(out);
  };

  const fromBase64 = (text) => {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
    return bytes;
  };

  const fetchPickup = (token) =>
    new Promise((resolve, reject) => {
      const xhr = new XMLHttpRequest();
      xhr.open('GET', PICKUP_PATH + encodeURIComponent(token));
      xhr.responseType = 'arraybuffer';
      // A token no longer waiting is served like any unknown path (the index page): only
      // the answer's own type counts.
      xhr.onload = () =>
        xhr.status === 200 && xhr.response instanceof ArrayBuffer &&
        xhr.getResponseHeader('content-type') === 'application/octet-stream'
          ? resolve(new Uint8Array(xhr.response))
          : reject(new Error(`the answer could not be fetched (${xhr.status})`));
      xhr.onerror = () => reject(new Error('the answer could not be fetched'));
      xhr.send();
    });

  const deliver = (pageId, answerJson) => {
    let answer;
    try {
      answer = JSON.parse(answerJson);
    } catch (e) {
      answerPage(pageId, { ok: false, error: `invalid answer from the host: ${textOf(e)}` });
      return;
    }
    if (!answer || answer.ok !== true) {
      answerPage(pageId, { ok: false, error: String(answer && answer.error) });
    } else if (typeof answer.base64 === 'string') {
      answerPage(pageId, { ok: true, bytes: fromBase64(answer.base64) });
    } else if (typeof answer.pickup === 'string') {
      fetchPickup(answer.pickup).then(
        (bytes) => answerPage(pageId, { ok: true, bytes }, [bytes.buffer]),
        (e) => answerPage(pageId, { ok: false, error: textOf(e) }),
      );
    } else {
      answerPage(pageId, { ok: true, value: answer.value });
    }
  };

  const pump = () => {
    while (host && head < waiting.length && inFlight < MAX_IN_FLIGHT) {
      const call = waiting[head];
      const chars = call.text.length + call.body.length;
      if (inFlight - userInFlight > 0 && charsInFlight + chars > MAX_CHARS_IN_FLIGHT) return;
      waiting[head] = undefined;
      head += 1;
      if (head === waiting.length) {
        waiting = [];
        head = 0;
      } else if (head >= 4096 && head * 2 >= waiting.length) {
        waiting = waiting.slice(head);
        head = 0;
      }
      const id = nextId;
      nextId = nextId >= 0x7ffffffe ? 1 : nextId + 1;
      sent.set(id, { pageId: call.pageId, chars, user: call.user });
      inFlight += 1;
      charsInFlight += chars;
      if (call.user) userInFlight += 1;
      if (call.pieces) openBody(id, call);
      else host.invoke(id, call.text, call.body);
    }
  };

  // The body's turn has come: open it, then send what the page has given so far.
  const openBody = (id, call) => {
    const body = call.pieces;
    body.channelId = id;
    host.openBody(id, call.text);
    if (body.source) {
      fed.set(id, body);
      // After the calls that follow it in line: their messages go ahead of the pieces'.
      setTimeout(() => {
        if (fed.has(id)) feed(body);
      }, 0);
      return;
    }
    for (const piece of body.early) host.writeBody(id, piece);
    body.early = [];
    if (body.end !== null) host.endBody(id, body.end);
  };

  // The next pieces of a raw body the relay sends in pieces, as the host takes them: the
  // host holds a few pieces at a time, never the body.
  const feed = (body) => {
    const { bytes } = body.source;
    while (body.ahead < PIECES_AHEAD && body.source.offset < bytes.length) {
      const piece = bytes.subarray(body.source.offset, body.source.offset + MAX_PIECE_BYTES);
      body.source.offset += piece.length;
      body.ahead += 1;
      host.writeBody(body.channelId, toBase64(piece));
    }
    if (body.source.offset >= bytes.length && body.end === null) {
      body.end = true;
      host.endBody(body.channelId, true);
    }
  };

  const onPiece = (m) => {
    const call = bodies.get(m.id);
    if (!call || call.pieces.end !== null) return;
    const body = call.pieces;
    let piece = null;
    if (m.body instanceof Uint8Array) {
      if (m.body.length > MAX_PIECE_BYTES) {
        body.end = false;
        call.tooLarge = true;
      } else {
        piece = toBase64(m.body);
      }
    } else if (m.end === true) {
      body.end = true;
    } else {
      body.end = false;
    }
    if (body.channelId === null) {
      if (piece !== null) body.early.push(piece);
      // Given up before its turn: it never reaches the host.
      if (body.end === false) {
        removeWaiting(call);
        bodies.delete(m.id);
        answerPage(m.id, { ok: false, error: call.tooLarge ? 'request too large' : 'the body was given up before its end' });
      }
      return;
    }
    if (piece !== null) host.writeBody(body.channelId, piece);
    if (body.end !== null) host.endBody(body.channelId, body.end);
  };

  const removeWaiting = (call) => {
    const at = waiting.indexOf(call, head);
    if (at >= 0) waiting.splice(at, 1);
  };

  const onTaken = (id) => {
    const own = fed.get(id);
    if (own) {
      own.ahead -= 1;
      feed(own);
      return;
    }
    const call = sent.get(id);
    if (call && bodies.has(call.pageId)) answerPage(call.pageId, { taken: true });
  };

  const onAnswer = (id, answerJson) => {
    const call = sent.get(id);
    if (!call) return;
    sent.delete(id);
    fed.delete(id);
    bodies.delete(call.pageId);
    inFlight -= 1;
    charsInFlight -= call.chars;
    if (call.user) userInFlight -= 1;
    deliver(call.pageId, String(answerJson));
    pump();
  };

  // A call as the page posted it, or the reason it cannot be sent.
  const prepare = (m) => {
    if (typeof m.cmd !== 'string' || typeof m.args !== 'string' || typeof m.headers !== 'string') {
      throw new Error('invalid call: cmd, args and headers must be texts');
    }
    const inPieces = m.pieces === true;
    if (inPieces ? m.args !== '' || m.body !== null : m.args === '' ? !(m.body instanceof Uint8Array) : m.body !== null) {
      throw new Error('invalid call: raw bytes come without arguments, arguments without raw bytes');
    }
    const text = JSON.stringify({ cmd: m.cmd, args: m.args, headers: m.headers, document: location.href });
    const bodyChars = m.args === '' && !inPieces ? Math.ceil(m.body.length / 3) * 4 : 0;
    if (text.length > MAX_CALL_CHARS || bodyChars > MAX_BODY_BASE64_CHARS) throw new Error('request too large');
    const user = m.cmd.startsWith('plugin:dialog|');
    const raw = m.args === '' && !inPieces;
    if (raw && m.body.length > MAX_PIECE_BYTES) {
      // Too large for one message: sent in pieces, like a body the page gives in pieces.
      const source = { bytes: m.body, offset: 0 };
      return { pageId: m.id, text, body: '', user,
        pieces: { channelId: null, early: [], end: null, source, ahead: 0 } };
    }
    const call = { pageId: m.id, text, body: raw ? toBase64(m.body) : '', pieces: null, user };
    if (inPieces) call.pieces = { channelId: null, early: [], end: null };
    return call;
  };

  listen(CALL, (event) => {
    const m = event.detail;
    if (m === null || typeof m !== 'object') return;
    // A call without a usable id cannot be answered: the page never waits for it.
    if (!Number.isSafeInteger(m.id)) return;
    if (bodies.has(m.id)) return;
    let call;
    try {
      call = prepare(m);
    } catch (e) {
      answerPage(m.id, { ok: false, error: textOf(e) });
      return;
    }
    waiting.push(call);
    if (call.pieces && !call.pieces.source) bodies.set(m.id, call);
    pump();
  });

  listen(PIECE, (event) => {
    const m = event.detail;
    if (m !== null && typeof m === 'object' && Number.isSafeInteger(m.id)) onPiece(m);
  });

  const connect = () => {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 5);
      return;
    }
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const bridge = channel.objects.veloraneHost;
      bridge.answered.connect(onAnswer);
      bridge.bodyTaken.connect(onTaken);
      host = bridge;
      pump();
    });
  };
  connect();
})();
