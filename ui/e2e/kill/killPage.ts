// The browser's page: sales posted through the quick sale's own posting (question and all),
// each message posted to the test's server.
import { postSale, type InvoiceDocuments } from '../../sales/postSale';
import { runPostingPage } from './postingLoop';

const lane = new URLSearchParams(location.search).get('lane') ?? '0';

// Outside the shell the posting's question is the page's confirm and its messages are alerts.
window.confirm = () => true;
const alerts: string[] = [];
window.alert = (text?: unknown) => void alerts.push(String(text));

// The printed invoice is not what this page is about.
const noDocuments: InvoiceDocuments = { printInvoice: async () => {}, setDefaultInvoiceFormat: () => {} };

void runPostingPage({
  async post(draft, shift) {
    const outcome = await postSale(draft, shift, { format: 'A4', remember: false }, undefined, noDocuments);
    return outcome.status === 'posted' ? outcome : { status: 'stopped', why: alerts.join(' | ') };
  },
  send: (kind, body) =>
    fetch(`/${kind}`, { method: 'POST', body: JSON.stringify({ lane, ...body }), keepalive: true }).catch(() => undefined),
});
