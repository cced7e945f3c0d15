/**
 * Calls `onChange` (at most once a frame) whenever a windowed list may have moved in its scrolling
 * box: a scroll, a resize of the window or of the box, and a change of size of the box's content.
 * The last one matters because content above the list that grows or shrinks (a form closing, a row
 * added) moves the list without any scroll; the rows that came into view must be drawn then too.
 * Answers the function that stops following.
 */
export function followListPlace(list: HTMLElement, scroller: HTMLElement, onChange: () => void): () => void {
  const isDocument = scroller === document.scrollingElement || scroller === document.documentElement;
  const target: HTMLElement | Window = isDocument ? window : scroller;
  let frame = 0;
  const changed = () => {
    if (frame) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      onChange();
    });
  };
  target.addEventListener('scroll', changed, { passive: true });
  window.addEventListener('resize', changed);
  const observer = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(changed);
  observer?.observe(scroller);
  // The box's own child that holds the list: its size changes with whatever lies above the list.
  let content: HTMLElement = list;
  while (content.parentElement && content.parentElement !== scroller) content = content.parentElement;
  if (content !== list) observer?.observe(content);
  return () => {
    if (frame) cancelAnimationFrame(frame);
    target.removeEventListener('scroll', changed);
    window.removeEventListener('resize', changed);
    observer?.disconnect();
  };
}
