// Drag regions: a primary press on an element marked data-velorane-drag-region
// moves the window (single press) or toggles maximise (double press).
//   mark "" / "true": only a press on the marked element itself
//   mark "deep":      a press anywhere inside it
//   mark "false":     never
// A clickable element between the pressed element and the mark keeps the press.
(() => {
  'use strict';
  const MARK = 'data-velorane-drag-region';
  const CLICKABLE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
  const CLICKABLE_ROLES = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

  const isClickable = (el) => {
    if (CLICKABLE_TAGS.has(el.tagName.toUpperCase())) return true;
    const editable = el.getAttribute('contenteditable');
    if (editable !== null && editable !== 'false') return true;
    const tabIndex = el.getAttribute('tabindex');
    if (tabIndex !== null && tabIndex !== '-1') return true;
    const role = el.getAttribute('role');
    return role !== null && CLICKABLE_ROLES.has(role);
  };

  const startsDrag = (event) => {
    for (const el of event.composedPath()) {
      if (!(el instanceof Element)) continue;
      const mark = el.getAttribute(MARK);
      if (mark === null) {
        if (isClickable(el)) return false;
        continue;
      }
      if (mark === 'false') return false;
      if (mark === 'deep') return true;
      return el === event.target;
    }
    return false;
  };

  // A single press arms the drag and the first move with the button still held
  // starts it: the command reaches the host asynchronously, so a system move started
  // straight from the press could begin after a quick click has already ended, leave
  // the window following the pointer, and swallow the second press of a double click.
  let armed = false;
  const send = (cmd) => {
    const host = window.__VELORANE_HOST__;
    if (!host) return;
    host.invoke(cmd).catch((error) => console.error(`${cmd} failed:`, error));
  };

  window.addEventListener(
    'mousedown',
    (event) => {
      armed = false;
      if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
      if (!startsDrag(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.detail === 2) send('plugin:window|internal_toggle_maximize');
      else armed = true;
    },
    true,
  );
  window.addEventListener(
    'mousemove',
    (event) => {
      if (!armed) return;
      armed = false;
      if ((event.buttons & 1) === 1) send('plugin:window|start_dragging');
    },
    true,
  );
  window.addEventListener('mouseup', () => { armed = false; }, true);
})();
