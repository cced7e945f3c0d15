// Drives the benchmark page in headless Debian chromium and prints the documents' build times
// against an empty document of the same writer. Exit status 1 when the A4 invoice takes 100 ms or
// more, or the ticket 50 ms or more (medians).
import { median, runBenchPage } from '../common/launch.mjs';

const A4_TARGET_MS = 100;
const TICKET_TARGET_MS = 50;
await runBenchPage(import.meta.url, { name: 'documents', viewport: { width: 1280, height: 820 } }, async (page) => {
  const rounds = Number(process.env.BENCH_ROUNDS ?? 30);
  const report = await page.evaluate((n) => window.runDocumentsBench(n), rounds, { timeout: 0 });
  const ms = (value) => `${value.toFixed(1)} ms`;
  const m = Object.fromEntries(Object.entries(report.times).map(([name, list]) => [name, median(list)]));
  const worst = (name) => Math.max(...report.times[name]);
  const row = (measure, name, baseline) => ({
    measure,
    'median': ms(m[name]),
    'worst': ms(worst(name)),
    'empty document': ms(m[baseline]),
    ratio: (m[name] / m[baseline]).toFixed(2),
    pages: report.pages[name],
    'file': `${(report.bytes[name] / 1024).toFixed(1)} KiB`,
  });
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`rounds: ${rounds}; first document of the run (writer module loaded with it): ${ms(report.firstDocumentMs)}\n`);
  console.table([
    row('A4 invoice, 10 lines, logo, VAT', 'a4Invoice', 'emptyA4'),
    row('thermal ticket, 10 lines (80 × 192 mm)', 'ticket', 'emptyTicket'),
    row('purchase order, 40 lines, logo, notes', 'purchaseOrder', 'emptyA4'),
  ]);
  console.log(`empty A4 document: ${ms(m.emptyA4)}; empty 80 × 192 mm document: ${ms(m.emptyTicket)} (medians, bytes taken)`);
  const b = report.builder;
  console.log(`purchase order builder with ${b.products} products: mounted in ${ms(b.mountMs)}, a second line in ${ms(b.secondLineMs)}`);
  const a4Pass = m.a4Invoice < A4_TARGET_MS;
  const ticketPass = m.ticket < TICKET_TARGET_MS;
  console.log(`A4 invoice ${ms(m.a4Invoice)}, target < ${A4_TARGET_MS} ms: ${a4Pass ? 'yes' : 'NO'}`);
  console.log(`thermal ticket ${ms(m.ticket)}, target < ${TICKET_TARGET_MS} ms: ${ticketPass ? 'yes' : 'NO'}`);
  return !(a4Pass && ticketPass);
});
