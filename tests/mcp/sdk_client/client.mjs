// Walks the official MCP SDK client through a session with a running
// Melvanto server: connect, list tools, unlock a toolset and receive the
// list-changed notification, read a resource, call a tool, end the session.
//
// Usage: node client.mjs <endpoint url> <bearer token> [<calls file>]
//        node client.mjs --stdio <server file>
//
// Every step prints one JSON line {"step": ...} on standard output. After
// "connected" the script waits for a line on standard input, so the driver can
// hold it until the server has attached the client's event stream.
//
// With a calls file (a JSON list of {"name", "arguments"}) the script instead
// lists the tools, makes each call in turn ("called" with its result) and ends
// the session.
//
// With --stdio the client starts the server program named in the server file
// ({"command", "args", "env"}, the shape of a stdio client configuration)
// and speaks to it over its standard input and output: the same walk as the
// first, up to the tool call, then it closes the program's input ("closed").

import { readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { ToolListChangedNotificationSchema } from "@modelcontextprotocol/sdk/types.js";

const [url, token, callsFile] = process.argv.slice(2);
const say = (step, fields = {}) => process.stdout.write(JSON.stringify({ step, ...fields }) + "\n");

const input = createInterface({ input: process.stdin });
const lines = input[Symbol.asyncIterator]();
const nextLine = async () => (await lines.next()).value;

function within(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

const names = (listed) => listed.tools.map((tool) => tool.name);

function connect() {
  const client = new Client({ name: "melvanto-sdk-client-test", version: "1.0.0" });
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${token}` } },
  });
  return { client, transport };
}

// From the connection to the tool call; the caller ends the session.
async function walk(client, transport) {
  let toolListChanged;
  const changed = new Promise((resolve) => (toolListChanged = resolve));
  client.setNotificationHandler(ToolListChangedNotificationSchema, () => toolListChanged());

  await client.connect(transport);
  say("connected", {
    sessionId: transport.sessionId ?? null,
    protocolVersion: transport.protocolVersion ?? null,
    server: client.getServerVersion() ?? null,
    listChanged: client.getServerCapabilities()?.tools?.listChanged ?? false,
  });
  await nextLine();

  say("tools", { names: names(await client.listTools()) });

  const discovered = await client.callTool({ name: "mlv_discover_tools", arguments: { category: "lyrics" } });
  await within(changed, 10000, "notifications/tools/list_changed");
  say("listChanged", { discovered: discovered.content, names: names(await client.listTools()) });

  const resources = await client.listResources();
  const read = await client.readResource({ uri: "mlv://sources" });
  say("resource", { uris: resources.resources.map((resource) => resource.uri), contents: read.contents });

  say("tool", { result: await client.callTool({ name: "get_now_playing", arguments: {} }) });
}

async function main() {
  const { client, transport } = connect();
  await walk(client, transport);
  await transport.terminateSession();
  say("terminated", { sessionId: transport.sessionId ?? null });
  await client.close();
}

async function callEveryTool() {
  const calls = JSON.parse(readFileSync(callsFile, "utf8"));
  const { client, transport } = connect();
  await client.connect(transport);
  say("connected", { sessionId: transport.sessionId ?? null });
  say("tools", { names: names(await client.listTools()) });
  for (const call of calls) {
    say("called", { name: call.name, result: await client.callTool({ name: call.name, arguments: call.arguments }) });
  }
  await transport.terminateSession();
  await client.close();
}

async function viaStdio(serverFile) {
  const { command, args, env } = JSON.parse(readFileSync(serverFile, "utf8"));
  const client = new Client({ name: "melvanto-sdk-client-test", version: "1.0.0" });
  const transport = new StdioClientTransport({ command, args, env });
  await walk(client, transport);
  await client.close();
  say("closed");
}

try {
  if (url === "--stdio") await viaStdio(token);
  else await (callsFile ? callEveryTool() : main());
  say("done");
  process.exit(0);
} catch (error) {
  say("error", { message: error instanceof Error ? `${error.name}: ${error.message}` : String(error) });
  process.exit(1);
}
