// The documents measured: a 10-line sale with a registered customer, VAT and a logo, its ticket,
// and a 40-line purchase order, all built in memory (the store is not part of the measure).
import type { InvoiceData, PurchaseOrder } from '../../../ui/documents';
import { ContactType, PaymentMethod, ProductUnit, type Product, type ShopConfig } from '../../../ui/store';
import { PRODUCT_NUANCES, PRODUCT_WORDS, integers, picker, random } from '../common/fixtures';

// A 64 × 40 PNG drawn on a canvas, so the A4 documents pay for a real logo.
function logoDataUrl(): string {
  const canvas = document.createElement('canvas');
  canvas.width = 64;
  canvas.height = 40;
  const context = canvas.getContext('2d')!;
  context.fillStyle = '#ea580c';
  context.fillRect(0, 0, 64, 40);
  context.fillStyle = '#1e293b';
  context.fillRect(8, 8, 24, 24);
  return canvas.toDataURL('image/png');
}

const next = random(20261214);
const pick = picker(next);
const whole = integers(next);
const productName = () => `${pick(PRODUCT_WORDS)} ${pick(PRODUCT_NUANCES)} ${whole(50, 500)} ml`;

export function shopConfig(): ShopConfig & { id: number } {
  return {
    id: 1,
    shopName: 'Beauté Tana',
    shopAddress: 'Lot II J 45, Analakely, Antananarivo',
    shopPhone: '034 11 222 33',
    shopNIF: '',
    shopSTAT: '',
    tvaPercentage: 20,
    currency: 'Ar',
    logo: logoDataUrl(),
  };
}

export function invoiceData(lineCount: number, config: ShopConfig & { id: number }): InvoiceData {
  const itemsWithProduct = Array.from({ length: lineCount }, (_v, index) => {
    const quantity = whole(1, 6);
    const priceAtSale = whole(10, 300) * 100;
    return {
      id: index + 1,
      saleId: 42,
      productId: index + 1,
      quantity,
      priceAtSale,
      costAtSale: priceAtSale / 2,
      profitAtSale: (quantity * priceAtSale) / 2,
      productName: productName(),
    };
  });
  const lines = itemsWithProduct.reduce((sum, item) => sum + item.quantity * item.priceAtSale, 0);
  return {
    sale: {
      id: 42,
      date: new Date('2026-12-14T08:30:00.000Z'),
      customerId: 7,
      totalAmount: lines * 1.2,
      totalProfit: lines / 2,
      isSpecialCustomerProfit: false,
      paymentMethod: PaymentMethod.CASH,
      isCredit: false,
      shiftId: 1,
    },
    invoiceCustomer: { id: 7, name: 'Rasoa Be', type: ContactType.CUSTOMER, phone: '032 40 000 01', address: 'Ivandry', balance: 0 },
    itemsWithProduct,
    config,
    invoiceNum: 'FAC-000042',
    tvaPercent: 20,
  };
}

export function purchaseOrder(lineCount: number): PurchaseOrder {
  return {
    orderNumber: 'BC-20261214083015',
    date: new Date('2026-12-14T00:00:00.000Z'),
    supplierName: 'Madacosmé',
    supplierPhone: '020 22 333 44',
    supplierAddress: 'Ankorondrano',
    notes: 'Livraison sous 8 jours, paiement à 30 jours fin de mois.',
    items: Array.from({ length: lineCount }, () => ({
      productName: productName(),
      unit: 'PIÈCE',
      quantity: whole(1, 48),
      unitPrice: whole(5, 200) * 100,
    })),
  };
}

/** The catalogue offered to the purchase order builder. */
export function catalogue(count: number): Product[] {
  const day = new Date('2026-05-01T00:00:00.000Z');
  return Array.from({ length: count }, (_v, index) => ({
    id: index + 1,
    name: `${productName()} #${index + 1}`,
    buyPrice: whole(5, 200) * 100,
    sellPrice: whole(10, 400) * 100,
    currentStock: whole(0, 60),
    unit: ProductUnit.UNIT,
    entryDate: day,
    lastUpdated: day,
  }));
}
