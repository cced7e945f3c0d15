// Links meant for a new window (target "_blank", or Ctrl/Shift held) with a web,
// mail or telephone address go to the system's default handler instead.
(() => {
  'use strict';
  const SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

  // Registered on the window in the bubble phase, so every handler of the page
  // has had its chance to prevent the click before this one looks at it.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event
      .composedPath()
      .find((el) => el instanceof Element && el.tagName.toUpperCase() === 'A');
    if (!link || !link.hasAttribute('href')) return;
    if (link.getAttribute('target') !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href, document.baseURI);
    } catch (error) {
      console.error('link opener: unreadable address', error);
      return;
    }
    if (!SCHEMES.has(url.protocol)) return;
    event.preventDefault();
    const host = window.__VELORANE_HOST__;
    if (!host) return;
    host.invoke('plugin:opener|open_url', { url: url.href }).catch((error) => console.error('open_url failed:', error));
  });
})();
