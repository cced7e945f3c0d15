// window.alert shows a host message box (title "VELORANE", information icon, OK)
// and returns at once: the page never waits for the box, and a failure is ignored.
(() => {
  'use strict';
  window.alert = function alert(message) {
    const host = window.__VELORANE_HOST__;
    if (!host) return;
    const text = arguments.length === 0 ? '' : String(message);
    host.invoke('plugin:dialog|message', { message: text }).catch(() => {});
  };
})();
