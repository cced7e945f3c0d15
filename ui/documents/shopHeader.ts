import { APP_DISPLAY_NAME } from '../store/constants';
import type { ShopConfig } from '../store/types';
import { A4_SIDE_MARGIN, A4_WIDTH, DOCUMENT_COLOURS, setTextStyle, type PdfDocument } from './page';
import { TextFlow } from './textFlow';

export const DEFAULT_SHOP_ADDRESS = 'Antananarivo, Madagascar';

/** The configured shop name, or the program's name when none is set. */
export function shopNameOf(config: ShopConfig | undefined): string {
  return config?.shopName || APP_DISPLAY_NAME;
}

/** The configured address, or the default town. */
export function shopAddressOf(config: ShopConfig | undefined): string {
  return config?.shopAddress || DEFAULT_SHOP_ADDRESS;
}

/**
 * The image type to hand the writer for a logo data URL: the type of its "data:image/<type>;base64,"
 * header in capitals, JPG read as JPEG; anything else (or no such header) is tried as PNG.
 */
export function logoImageType(logo: string): 'PNG' | 'JPEG' | 'WEBP' {
  const type = /^data:image\/([^;,]+);base64,/.exec(logo)?.[1]?.toUpperCase();
  if (type === 'JPG' || type === 'JPEG') return 'JPEG';
  if (type === 'WEBP') return 'WEBP';
  return 'PNG';
}

/** Draws the logo in its 30 × 20 mm box; answers whether it could be drawn. */
function drawLogo(doc: PdfDocument, logo: string): boolean {
  try {
    doc.addImage(logo, logoImageType(logo), 14, 10, 30, 20, undefined, 'FAST');
    return true;
  } catch (error) {
    console.warn('Logo de la boutique illisible, document sans logo :', error);
    return false;
  }
}

export interface HeaderTitle {
  text: string;
  size: number;
  bold: boolean;
}

const LOGO_RIGHT = 44;

/**
 * The A4 shop header: the logo at the top left when one is configured, then the title, shop name,
 * address and telephone centred on x = 130 beside a logo (drawn or not) or on the page's centre,
 * each wrapped within the room beside the logo or between the margins. Answers the header's
 * flow: how far its wrapped lines push the blocks below it.
 */
export function drawShopHeader(doc: PdfDocument, config: ShopConfig | undefined, title: HeaderTitle): TextFlow {
  const logo = config?.logo ?? '';
  const drawn = logo !== '' && drawLogo(doc, logo);
  const x = logo !== '' ? 130 : 105;
  const left = logo !== '' ? LOGO_RIGHT + 2 : A4_SIDE_MARGIN;
  const width = 2 * Math.min(x - left, A4_WIDTH - A4_SIDE_MARGIN - x);
  const y0 = drawn ? 12 : 20;
  const flow = new TextFlow(doc);
  const centred = { width, align: 'center' } as const;
  setTextStyle(doc, { size: title.size, bold: title.bold, colour: DOCUMENT_COLOURS.darkSlate });
  flow.text(title.text, x, y0, centred);
  setTextStyle(doc, { size: 10, bold: false });
  flow.text(shopNameOf(config), x, y0 + 8, centred);
  flow.text(shopAddressOf(config), x, y0 + 13, centred);
  if (config?.shopPhone) {
    setTextStyle(doc, { size: 9 });
    flow.text(`Tél: ${config.shopPhone}`, x, y0 + 18, centred);
  }
  return flow;
}
