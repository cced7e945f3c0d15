// Test support: logo data URLs, one that draws and some that cannot.
/** A 2 × 2 PNG. */
export const PNG_LOGO =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAE0lEQVR4nGP4X8Egp2kNwv8rGAAdcAPzOPOEJgAAAABJRU5ErkJggg==';
/** Says PNG, holds no image. */
export const BROKEN_LOGO = 'data:image/png;base64,bm90IGFuIGltYWdl';

/** Where the first image of a document's uncompressed content is placed: x, y, width, height in mm. */
export function imagePlacement(pdfText: string, pageHeightMm = 297): number[] | undefined {
  const match = /([\d.]+) 0 0 ([\d.]+) ([\d.]+) ([\d.]+) cm\s*\/I\d+ Do/.exec(pdfText);
  if (!match) return undefined;
  const mm = (pt: string) => Math.round((Number(pt) * 25.4) / 72 * 100) / 100;
  const [width, height, x, bottom] = [mm(match[1]), mm(match[2]), mm(match[3]), mm(match[4])];
  return [x, Math.round((pageHeightMm - bottom - height) * 100) / 100, width, height];
}
