// The page's end of the host command channel: window.__VELORANE_HOST__.
//
// The host wraps this file together with Qt's qwebchannel.js in one function
// scope, so QWebChannel stays private and the page only sees the frozen
// interface below. Wire format of one call, over the `veloraneHost` object:
//   invoke(id, cmd, argsJson, bodyBase64, headersJson)
// argsJson is the JSON argument record, or "" when the call carries raw bytes
// (then bodyBase64 holds them). The host answers with
//   answered(id, ok, valueJson, bytesBase64, error)
// where valueJson is "" for a byte answer (bytesBase64, possibly empty).
'use strict';

if (!window.__VELORANE_HOST__) {
  const pending = new Map();
  const waiting = []; // calls made before the channel is connected
  let host = null;
  // Ids start at a random point: an answer still due to the previous document (a
  // message box left open across a reload) must not settle a call of this one.
  let nextId = (crypto.getRandomValues(new Uint32Array(1))[0] % 0x3fffffff) + 1;

  const toBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  const fromBase64 = (text) => {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
    return bytes;
  };

  const onAnswer = (id, ok, valueJson, bytesBase64, error) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) {
      call.reject(String(error));
      return;
    }
    try {
      call.resolve(valueJson === '' ? fromBase64(bytesBase64) : JSON.parse(valueJson));
    } catch (e) {
      call.reject(`invalid answer from the host: ${e && e.message ? e.message : e}`);
    }
  };

  const send = (call) => host.invoke(call.id, call.cmd, call.args, call.body, call.headers);

  const connect = () => {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 5);
      return;
    }
    new QWebChannel(qt.webChannelTransport, (channel) => {
      host = channel.objects.veloraneHost;
      host.answered.connect(onAnswer);
      waiting.splice(0).forEach(send);
    });
  };

  const invoke = (cmd, payload, headers) =>
    new Promise((resolve, reject) => {
      const call = { id: nextId, cmd: String(cmd), args: '{}', body: '', headers: '{}' };
      nextId = nextId >= 0x7ffffffe ? 1 : nextId + 1;
      try {
        if (payload instanceof Uint8Array || payload instanceof ArrayBuffer) {
          call.args = '';
          call.body = toBase64(new Uint8Array(payload));
        } else if (payload !== undefined && payload !== null) {
          call.args = JSON.stringify(payload);
        }
        if (headers !== undefined && headers !== null) call.headers = JSON.stringify(headers);
      } catch (e) {
        reject(String(e && e.message ? e.message : e));
        return;
      }
      pending.set(call.id, { resolve, reject });
      if (host) send(call);
      else waiting.push(call);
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
  connect();
}
