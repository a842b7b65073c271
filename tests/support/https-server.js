// A local HTTPS server for tests of the program's outside services, with a test
// CA made by the openssl command at start. Answers come from a route table that
// the test sets and can change at any time.
//
// From node:
//   import { startHttpsServer } from '../support/https-server.js';
//   const server = await startHttpsServer({ routes: { '/x': { body: 'hi' } } });
//   server.origin('www.localhost')   // "https://www.localhost:PORT"
//   server.caFile                    // the CA to trust
//   server.setRoutes({...}); server.requests; server.open('gate'); await server.close();
//
// From any other language, as a child process:
//   node tests/support/https-server.js [DIR]
// prints one JSON line {"port":N,"caFile":"..."}, then reads JSON lines on standard
// input and answers each with one line:
//   {"routes":{...}}   replaces the route table      -> {"ok":true}
//   {"requests":true}  the requests so far (cleared)  -> {"requests":[{method,path,host,headers}]}
//   {"open":"NAME"}    opens the gate NAME            -> {"ok":true}
// It stops when standard input closes.
//
// The certificate names localhost, www.localhost, other.localhost, 127.0.0.1 and ::1
// (libcurl resolves every *.localhost name to the loopback address by itself).
//
// A route is keyed by the request path (query included) and describes one answer:
//   status          default 200
//   headers         object of extra headers ("location" for redirects)
//   body | bodyBase64 | file | fill: {text, bytes}   the body (text, bytes, a file, a repeated text)
//   contentLength   announce this length instead of the real one; null: no length (chunked).
//                   When more is announced than sent, the connection is cut after the body.
//   delayMs         wait before the head
//   gate            wait before the head until the test opens the gate of this name (it
//                   stays open), so a test holds an answer for as long as it needs
//   earlyHints      send an interim 103 answer first
//   chunkBytes, chunkDelayMs   send the body in pieces with a pause before each (a slow body)
//   dropAfter       cut the connection after this many body bytes
//   hangAfter       stop sending after this many body bytes, keeping the connection open
//   drop: true      cut the connection without answering
//   raw             write this text to the socket instead of an HTTP answer, then close
//   sequence        a list of routes answered in turn; the last one repeats
// A path without a route answers 404.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

export const TEST_HOSTS = ['localhost', 'www.localhost', 'other.localhost'];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

// A CA and a server certificate signed by it, written into dir.
export function makeTestCertificates(dir, hosts = TEST_HOSTS) {
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  openssl(['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
    '-subj', '/CN=VesperLumen test CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], dir);
  openssl(['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=localhost'], dir);
  const names = [...hosts.map((h) => `DNS:${h}`), 'IP:127.0.0.1', 'IP:::1'].join(',');
  fs.writeFileSync(path.join(dir, 'server.ext'), [
    `subjectAltName=${names}`,
    'basicConstraints=CA:FALSE',
    'keyUsage=critical,digitalSignature',
    'extendedKeyUsage=serverAuth',
  ].join('\n'));
  openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '2', '-extfile', 'server.ext'], dir);
  return {
    caFile: path.join(dir, 'ca.pem'),
    key: fs.readFileSync(path.join(dir, 'server.key')),
    cert: fs.readFileSync(path.join(dir, 'server.pem')),
  };
}

function bodyOf(route) {
  if (route.bodyBase64 != null) return Buffer.from(route.bodyBase64, 'base64');
  if (route.file != null) return null; // streamed from disk
  if (route.fill != null) {
    const unit = Buffer.from(route.fill.text ?? 'x');
    const out = Buffer.alloc(route.fill.bytes);
    for (let at = 0; at < out.length; at += unit.length) unit.copy(out, at, 0, Math.min(unit.length, out.length - at));
    return out;
  }
  return Buffer.from(route.body ?? '');
}

async function* pieces(route) {
  const size = route.chunkBytes ?? 65536;
  if (route.file != null) {
    for await (const chunk of fs.createReadStream(route.file, { highWaterMark: size })) yield chunk;
    return;
  }
  const body = bodyOf(route);
  for (let at = 0; at < body.length; at += size) yield body.subarray(at, at + size);
}

function bodyLength(route) {
  if (route.file != null) return fs.statSync(route.file).size;
  return bodyOf(route).length;
}

// Writes and waits for the socket to take it, so slow clients slow the server down.
function write(res, chunk) {
  return new Promise((resolve) => {
    if (res.write(chunk)) resolve();
    else res.once('drain', resolve);
  });
}

async function answer(route, req, res, gates) {
  if (route.gate != null) await gates.opened(route.gate);
  if (route.delayMs) await sleep(route.delayMs);
  if (route.drop) {
    req.socket.destroy();
    return;
  }
  if (route.raw != null) {
    req.socket.end(route.raw);
    return;
  }
  const real = bodyLength(route);
  const headers = { ...(route.headers ?? {}) };
  const announced = 'contentLength' in route ? route.contentLength : real;
  if (announced != null) headers['content-length'] = String(announced);
  if (route.earlyHints) res.writeEarlyHints({ link: '</style.css>; rel=preload; as=style' });
  res.writeHead(route.status ?? 200, headers);
  let sent = 0;
  for await (const piece of pieces(route)) {
    if (route.chunkDelayMs) await sleep(route.chunkDelayMs);
    let chunk = piece;
    const stop = route.dropAfter ?? route.hangAfter;
    if (stop != null && sent + chunk.length >= stop) chunk = chunk.subarray(0, stop - sent);
    if (chunk.length) await write(res, chunk);
    sent += chunk.length;
    if (route.dropAfter != null && sent >= route.dropAfter) {
      await sleep(20);
      req.socket.destroy();
      return;
    }
    if (route.hangAfter != null && sent >= route.hangAfter) return; // the client's time-outs end it
    if (res.destroyed) return;
  }
  if (announced != null && announced > sent) {
    await sleep(20);
    req.socket.destroy();
    return;
  }
  res.end();
}

// Named gates that answers wait at; once opened a gate stays open.
function makeGates() {
  const gates = new Map();  // name -> { promise, resolve }
  const gate = (name) => {
    if (!gates.has(name)) {
      let resolve;
      const promise = new Promise((r) => { resolve = r; });
      gates.set(name, { promise, resolve });
    }
    return gates.get(name);
  };
  return {
    opened: (name) => gate(name).promise,
    open: (name) => gate(name).resolve(),
  };
}

export async function startHttpsServer({ dir, routes = {}, hosts = TEST_HOSTS } = {}) {
  const folder = dir ?? fs.mkdtempSync(path.join(os.tmpdir(), 'vl-https-'));
  const ownFolder = dir == null;
  const { caFile, key, cert } = makeTestCertificates(folder, hosts);
  let table = routes;
  const counters = new Map();
  const requests = [];
  const sockets = new Set();
  const gates = makeGates();

  const server = https.createServer({ key, cert }, (req, res) => {
    requests.push({ method: req.method, path: req.url, host: req.headers.host ?? '', headers: req.headers });
    let route = table[req.url];
    if (route?.sequence) {
      const n = counters.get(req.url) ?? 0;
      counters.set(req.url, n + 1);
      route = route.sequence[Math.min(n, route.sequence.length - 1)];
    }
    if (!route) route = { status: 404, body: 'not found' };
    answer(route, req, res, gates).catch(() => req.socket.destroy());
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  server.on('tlsClientError', () => {}); // a client that refuses our certificate is a test case
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen({ port: 0, host: '::' }, resolve);
  });
  const { port } = server.address();

  return {
    port,
    caFile,
    dir: folder,
    requests,
    origin: (host = 'localhost') => `https://${host}:${port}`,
    setRoutes(next) {
      table = next;
      counters.clear();
    },
    open: gates.open,
    async close() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
      if (ownFolder) fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

async function main() {
  const dir = process.argv[2] ? path.resolve(process.argv[2]) : undefined;
  if (dir) fs.mkdirSync(dir, { recursive: true });
  const server = await startHttpsServer({ dir });
  const say = (value) => process.stdout.write(`${JSON.stringify(value)}\n`);
  say({ port: server.port, caFile: server.caFile });
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    let message;
    try {
      message = JSON.parse(line);
    } catch (error) {
      say({ error: String(error) });
      continue;
    }
    if (message.routes) {
      server.setRoutes(message.routes);
      say({ ok: true });
    } else if (message.requests) {
      const list = server.requests.splice(0);
      say({ requests: list.map(({ method, path: p, host, headers }) => ({ method, path: p, host, headers })) });
    } else if (typeof message.open === 'string') {
      server.open(message.open);
      say({ ok: true });
    } else {
      say({ error: 'unknown message' });
    }
  }
  await server.close();
  // Answers still waiting (a long delay, a shut gate) must not keep the process.
  process.exit(0);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    process.stderr.write(`${error?.stack ?? error}\n`);
    process.exit(1);
  });
}
