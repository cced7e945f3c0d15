import type { CDPSession, Page } from 'playwright-core';

/**
 * Qt 6.4's engine (Chromium 102) lacks Element.prototype.checkVisibility (Chrome 105),
 * which playwright's injected scripts call in their own worlds. The stand-in answers the
 * default question: false when the element or an ancestor (across shadow roots) is not
 * rendered, or an ancestor hides its content.
 */
export const CHECK_VISIBILITY_POLYFILL = `(() => {
  if (typeof Element === 'undefined' || typeof Element.prototype.checkVisibility === 'function') return;
  Element.prototype.checkVisibility = function checkVisibility() {
    if (!this.isConnected) return false;
    for (let node = this; node; ) {
      const style = getComputedStyle(node);
      if (style.display === 'none') return false;
      if (node !== this && style.contentVisibility === 'hidden') return false;
      const parent = node.parentNode;
      node = parent instanceof ShadowRoot ? parent.host : parent instanceof Element ? parent : null;
    }
    return true;
  };
})();`;

/**
 * Evaluates the polyfill in every execution context of the page — the main world and
 * the isolated worlds playwright creates — now and in every context created later,
 * which covers navigations and reloads. `refresh()` runs it again in all live contexts.
 */
export async function installCheckVisibilityPolyfill(page: Page): Promise<{ refresh(): Promise<void> }> {
  const session: CDPSession = await page.context().newCDPSession(page);
  const contexts = new Set<number>();
  const evaluateIn = async (contextId: number) => {
    try {
      await session.send('Runtime.evaluate', { expression: CHECK_VISIBILITY_POLYFILL, contextId });
    } catch (error) {
      // The context went away (navigation) between its creation and our call.
      contexts.delete(contextId);
      void error;
    }
  };
  session.on('Runtime.executionContextCreated', (event) => {
    contexts.add(event.context.id);
    void evaluateIn(event.context.id);
  });
  session.on('Runtime.executionContextDestroyed', (event) => {
    contexts.delete(event.executionContextId);
  });
  session.on('Runtime.executionContextsCleared', () => contexts.clear());
  await session.send('Runtime.enable');
  await session.send('Page.enable');
  await session.send('Page.addScriptToEvaluateOnNewDocument', { source: CHECK_VISIBILITY_POLYFILL });
  const refresh = async () => {
    await Promise.all([...contexts].map(evaluateIn));
    await page.evaluate(CHECK_VISIBILITY_POLYFILL);
  };
  await refresh();
  return { refresh };
}
