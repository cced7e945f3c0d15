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

  window.addEventListener(
    'mousedown',
    (event) => {
      if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
      if (!startsDrag(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const host = window.__VELORANE_HOST__;
      if (!host) return;
      const cmd = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
      host.invoke(cmd).catch((error) => console.error(`${cmd} failed:`, error));
    },
    true,
  );
})();
