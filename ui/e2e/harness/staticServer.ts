import { createServer, type Server } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** Where `npx vite build` writes the interface. */
export const DIST_DIR = fileURLToPath(new URL('../../dist', import.meta.url));

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.map': 'application/json; charset=utf-8',
};

export interface StaticServer {
  baseUrl: string;
  close(): Promise<void>;
}

/**
 * Serves the built interface the way the shell does: by path, with the content type
 * of the file's kind, and the index page for any path that names no file.
 */
export async function serveDist(root: string = DIST_DIR): Promise<StaticServer> {
  if (!existsSync(path.join(root, 'index.html'))) {
    throw new Error(`${root}/index.html is missing: build the interface first (cd ui && npx vite build)`);
  }
  const indexPath = path.join(root, 'index.html');

  const server: Server = createServer((req, res) => {
    void (async () => {
      let file = indexPath;
      try {
        const urlPath = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
        const candidate = path.resolve(root, '.' + urlPath);
        // A path that climbs out of the served folder gets the index page like any unknown path.
        if (candidate.startsWith(root + path.sep)) {
          const info = await stat(candidate).catch(() => undefined);
          if (info?.isFile()) file = candidate;
        }
      } catch {
        file = indexPath; // undecodable path: treated as an unknown one
      }
      try {
        const body = await readFile(file);
        res.writeHead(200, {
          'content-type': CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream',
          'cache-control': 'no-store',
        });
        res.end(body);
      } catch (error) {
        res.writeHead(500, { 'content-type': 'text/plain' });
        res.end(String(error));
      }
    })();
  });

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address() as AddressInfo;
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
