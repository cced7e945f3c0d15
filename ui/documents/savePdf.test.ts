import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, refuse, removeFakeHost, type HostAnswer } from '../bridge/fakeHost';
import type { PdfDocument } from './page';
import { pdfFileName, PDF_SAVE_FAILED_MESSAGE, savePdf } from './savePdf';

const BYTES = new Uint8Array([37, 80, 68, 70, 45]);

function stubDocument() {
  const output = vi.fn(() => BYTES.slice().buffer);
  const save = vi.fn();
  return { doc: { output, save } as unknown as PdfDocument, output, save };
}

let alert: ReturnType<typeof vi.spyOn>;
let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(removeFakeHost);

describe('pdfFileName', () => {
  it.each([
    ['Facture_FAC-000042_A4.pdf', 'Facture_FAC-000042_A4.pdf'],
    ['Rapport', 'Rapport.pdf'],
    ['Rapport.PDF', 'Rapport.PDF.pdf'],
    ['Rapport.Pdf', 'Rapport.Pdf.pdf'],
  ])('%s → %s', (given, saved) => {
    expect(pdfFileName(given)).toBe(saved);
  });
});

describe('savePdf inside the shell', () => {
  const shell = (save: HostAnswer, write: HostAnswer = () => null) =>
    installFakeHost({ 'plugin:dialog|save': save, 'plugin:fs|write_file': write });

  it('asks where to save with the PDF filter, then writes the bytes to the chosen path', async () => {
    const host = shell(() => '/home/boutique/Facture.pdf');
    const { doc, save } = stubDocument();
    await savePdf(doc, 'Facture_FAC-000001_A4');
    expect(host.calls[0]).toStrictEqual({
      cmd: 'plugin:dialog|save',
      payload: { options: { defaultPath: 'Facture_FAC-000001_A4.pdf', filters: [{ name: 'Document PDF', extensions: ['pdf'] }] } },
    });
    expect(host.calls[1].cmd).toBe('plugin:fs|write_file');
    expect(host.calls[1].payload).toStrictEqual(BYTES);
    expect(host.calls[1].headers?.path).toBe(encodeURIComponent('/home/boutique/Facture.pdf'));
    expect(save).not.toHaveBeenCalled();
    expect(alert).not.toHaveBeenCalled();
  });

  it.each([null, ''])('writes, shows and downloads nothing when the dialog is closed (%j)', async (answer) => {
    const host = shell(() => answer);
    const { doc, output, save } = stubDocument();
    await savePdf(doc, 'Facture.pdf');
    expect(host.commands()).toStrictEqual(['plugin:dialog|save']);
    expect(output).not.toHaveBeenCalled();
    expect(save).not.toHaveBeenCalled();
    expect(alert).not.toHaveBeenCalled();
  });

  it.each<[string, HostAnswer, HostAnswer]>([
    ['the write is refused', () => '/lecture-seule/Facture.pdf', refuse('forbidden path: /lecture-seule/Facture.pdf')],
    ['the dialog fails', refuse('Command save not allowed by ACL'), () => null],
  ])('tells the user in French when %s, and never falls back to a download nobody sees', async (_case, save, write) => {
    shell(save, write);
    const { doc, save: download } = stubDocument();
    await expect(savePdf(doc, 'Facture.pdf')).resolves.toBeUndefined();
    expect(alert).toHaveBeenCalledExactlyOnceWith(PDF_SAVE_FAILED_MESSAGE);
    expect(download).not.toHaveBeenCalled();
    expect(consoleError).toHaveBeenCalledOnce();
    expect(String(consoleError.mock.calls[0][1])).toMatch(/forbidden path|not allowed/);
  });
});

describe('savePdf outside the shell', () => {
  it('offers a download under the completed name, without any host command', async () => {
    const { doc, save } = stubDocument();
    await savePdf(doc, 'Liste_stock');
    expect(save).toHaveBeenCalledExactlyOnceWith('Liste_stock.pdf');
    expect(alert).not.toHaveBeenCalled();
  });
});
