// A release feed for the browser tests: an HTTPS server on 127.0.0.1 whose certificate a
// certificate authority made for the run signed (with the system's openssl), and a key pair of
// the test signer. The browser host is pointed at it with `hostArgs`:
//
//   const feed = await startFeed();
//   feed.route("/latest.json", (request, response) => …);   // any path, any answer
//   feed.offer("1.15.0", setupBytes);                        // a release with a signed setup
//   await withApp(body, { hostArgs: feed.hostArgs });
//   await feed.stop();
import { execFileSync } from "node:child_process";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { hostBinary } from "./harness.mjs";

const signer = join(dirname(hostBinary), "zintrel_update_signer");

// A setup program as the updater recognises one: "MZ" and then `size` bytes in all.
export function setupBytes(size) {
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 31 + 7) & 255;
  bytes.write("MZ", 0, "latin1");
  return bytes;
}

async function makeCertificates(folder) {
  const openssl = (...args) => execFileSync("openssl", args, { cwd: folder, stdio: "ignore" });
  const curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  openssl("req", "-x509", ...curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "1",
    "-subj", "/CN=Zintrel test authority", "-addext", "basicConstraints=critical,CA:TRUE",
    "-addext", "keyUsage=critical,keyCertSign,cRLSign");
  openssl("req", ...curve, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  await writeFile(join(folder, "server.ext"),
    "subjectAltName=IP:127.0.0.1\nbasicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n");
  openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
    "-CAcreateserial", "-out", "server.pem", "-days", "1", "-extfile", "server.ext");
}

export async function startFeed() {
  const folder = await mkdtemp(join(tmpdir(), "zintrel-feed-"));
  await makeCertificates(folder);
  const keyFile = join(folder, "signing.key");
  const publicKey = execFileSync(signer, ["keygen", keyFile], { encoding: "utf8" }).trim();
  const routes = new Map();
  const requests = [];
  const server = createServer(
    { key: await readFile(join(folder, "server.key")), cert: await readFile(join(folder, "server.pem")) },
    (request, response) => {
      requests.push(request.url);
      const handler = routes.get(request.url);
      if (handler) return handler(request, response);
      response.writeHead(404).end();
    },
  );
  await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
  const origin = `https://127.0.0.1:${server.address().port}`;

  const sign = async (bytes) => {
    const file = join(folder, "signed.bin");
    await writeFile(file, bytes);
    return execFileSync(signer, ["sign", keyFile, file], { encoding: "utf8" }).trim();
  };

  return {
    origin,
    requests,
    hostArgs: ["--updater-endpoint", `${origin}/latest.json`, "--updater-pubkey", publicKey,
      "--updater-ca", join(folder, "ca.pem")],
    route: (path, handler) => routes.set(path, handler),
    // Publishes `version` with `bytes`, signed, as the download at /setup.exe; the file itself
    // is served by the test's own route.
    async offer(version, bytes) {
      const release = JSON.stringify({
        version,
        notes: "Test release",
        pub_date: "2026-12-01T10:00:00Z",
        platforms: { "windows-x86_64": { url: `${origin}/setup.exe`, signature: await sign(bytes) } },
      });
      routes.set("/latest.json", (_request, response) =>
        response.writeHead(200, { "Content-Type": "application/json" }).end(release));
    },
    stop: async () => {
      server.closeAllConnections();
      await new Promise((closed) => server.close(closed));
      await rm(folder, { recursive: true, force: true });
    },
  };
}

// Serves `bytes` in `pieces` writes `gapMs` apart, with or without a Content-Length.
export function slowFile(bytes, { pieces = 5, gapMs = 250, announceLength = true } = {}) {
  return async (_request, response) => {
    const headers = { "Content-Type": "application/octet-stream" };
    if (announceLength) headers["Content-Length"] = String(bytes.length);
    response.writeHead(200, headers);
    const size = Math.ceil(bytes.length / pieces);
    for (let at = 0; at < bytes.length; at += size) {
      response.write(bytes.subarray(at, at + size));
      await new Promise((wait) => setTimeout(wait, gapMs));
    }
    response.end();
  };
}
