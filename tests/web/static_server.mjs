// A static file server for the built site, on the loopback address only:
// the browser tests, the benchmark and scripts/serve-web.sh use it.
//   node static_server.mjs ROOT [PORT]   (port 0: any free port)
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.json': 'application/json',
};

// Resolves a request path inside root, or gives null for one that leaves it.
function fileOf(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.resolve(root, `.${path.posix.normalize(`/${decoded}`)}`);
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

// The server's `served` lists each file it sent, with its size.
export function serve(rootDir, port = 0) {
  const root = path.resolve(rootDir);
  const served = [];
  const server = http.createServer(async (request, response) => {
    let file = fileOf(root, request.url);
    try {
      if (file && (await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      if (!file || !(await stat(file)).isFile()) throw new Error('not a file');
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    // Revalidated on every use, as common static servers do it.
    const { size, mtimeMs } = await stat(file);
    const tag = `"${size}-${Math.floor(mtimeMs)}"`;
    const headers = { ETag: tag, 'Cache-Control': 'no-cache' };
    if (request.headers['if-none-match'] === tag) {
      served.push({ file: path.relative(root, file), bytes: 0 });
      response.writeHead(304, headers).end();
      return;
    }
    headers['Content-Type'] = TYPES[path.extname(file)] ?? 'application/octet-stream';
    response.writeHead(200, headers);
    served.push({ file: path.relative(root, file), bytes: size });
    createReadStream(file).pipe(response);
  });
  server.served = served;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

export const addressOf = (server) => `http://127.0.0.1:${server.address().port}/`;

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root, port = '8080'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node static_server.mjs ROOT [PORT]');
    process.exit(2);
  }
  const server = await serve(root, Number(port));
  console.log(`Serving ${path.resolve(root)} at ${addressOf(server)} (Ctrl+C stops)`);
}
