// Benchmark page: time to build each document (layout and the file's bytes) against an empty
// document of the same writer, and the purchase order builder mounted with a 5,000-product catalogue.
import '../../../ui/styles.css';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { buildA4Invoice } from '../../../ui/documents/a4Invoice';
import { createA4Document, createDocumentOfSize, type PdfDocument } from '../../../ui/documents/page';
import { buildPurchaseOrder } from '../../../ui/documents/purchaseOrderDocument';
import { buildThermalTicket, ticketHeight, TICKET_WIDTH } from '../../../ui/documents/thermalTicket';
import { PurchaseOrderBuilder } from '../../../ui/products/PurchaseOrderBuilder';
import { catalogue, invoiceData, purchaseOrder, shopConfig } from './fixtures';

type Measure = 'emptyA4' | 'emptyTicket' | 'a4Invoice' | 'ticket' | 'purchaseOrder';

export interface DocumentsBenchReport {
  userAgent: string;
  firstDocumentMs: number;
  times: Record<Measure, number[]>;
  bytes: Record<Measure, number>;
  pages: Record<Measure, number>;
  builder: { products: number; mountMs: number; secondLineMs: number };
}

const config = shopConfig();
const sale = invoiceData(10, config);
const order = purchaseOrder(40);

const BUILDS: Record<Measure, () => Promise<PdfDocument>> = {
  emptyA4: () => createA4Document(),
  emptyTicket: () => createDocumentOfSize(TICKET_WIDTH, ticketHeight(10, false)),
  a4Invoice: () => buildA4Invoice(sale),
  ticket: () => buildThermalTicket(sale),
  purchaseOrder: () => buildPurchaseOrder(order, config),
};

/** Builds a document and takes its bytes, as saving it does. */
async function timed(build: () => Promise<PdfDocument>): Promise<{ ms: number; bytes: number; pages: number }> {
  const start = performance.now();
  const doc = await build();
  const bytes = doc.output('arraybuffer').byteLength;
  return { ms: performance.now() - start, bytes, pages: doc.getNumberOfPages() };
}

async function measureBuilder(products: number): Promise<DocumentsBenchReport['builder']> {
  const list = catalogue(products);
  const host = document.getElementById('root')!;
  const root = createRoot(host);
  let start = performance.now();
  flushSync(() => root.render(<PurchaseOrderBuilder products={list} />));
  const mountMs = performance.now() - start;
  if (host.querySelectorAll('option').length < products) throw new Error('catalogue non affiché');
  const add = [...host.querySelectorAll('button')].find((button) => button.textContent?.includes('Ajouter une ligne'))!;
  start = performance.now();
  flushSync(() => add.click());
  const secondLineMs = performance.now() - start;
  if (host.querySelectorAll('option').length < 2 * products) throw new Error('seconde ligne absente');
  root.unmount();
  return { products, mountMs, secondLineMs };
}

declare global {
  interface Window {
    runDocumentsBench(rounds: number): Promise<DocumentsBenchReport>;
  }
}

window.runDocumentsBench = async (rounds) => {
  // The first document also loads the writer's module.
  const firstDocumentMs = (await timed(BUILDS.a4Invoice)).ms;
  const names = Object.keys(BUILDS) as Measure[];
  const times = Object.fromEntries(names.map((name) => [name, [] as number[]])) as Record<Measure, number[]>;
  const bytes = {} as Record<Measure, number>;
  const pages = {} as Record<Measure, number>;
  for (let round = 0; round < rounds; round += 1) {
    for (const name of names) {
      const result = await timed(BUILDS[name]);
      times[name].push(result.ms);
      bytes[name] = result.bytes;
      pages[name] = result.pages;
    }
  }
  const builder = await measureBuilder(5000);
  return { userAgent: navigator.userAgent, firstDocumentMs, times, bytes, pages, builder };
};

document.body.dataset.ready = 'true';
