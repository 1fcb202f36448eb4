'use strict';
// The plug-in's world beyond the engine's built-ins, built on the host
// operations of the worker. Evaluated once per worker before the main module.
(function (global) {
  const hostFn = global.__host;
  delete global.__host;

  let seq = 0;
  const waiting = new Map();
  const timers = new Map();
  let namespace = null;

  // Kept here so that a plug-in that replaces them cannot break host calls.
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isSafeInteger = Number.isSafeInteger;
  const encode = (args) => (args === undefined ? 'null' : stringify(args));
  const call = (op, args) => {
    const reply = hostFn(op, encode(args));
    return reply === undefined ? undefined : parse(reply);
  };
  const callAsync = (op, args) => {
    const id = ++seq;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      try {
        hostFn(op, encode(Object.assign({}, args, { id })));
      } catch (e) {
        waiting.delete(id);
        reject(e);
      }
    });
  };

  // ---- console --------------------------------------------------------------
  const format = (value) => {
    if (typeof value === 'string') return value;
    if (value instanceof Error) {
      return value.stack ? `${value.name}: ${value.message}\n${value.stack}` : String(value);
    }
    try {
      const text = JSON.stringify(value);
      if (text !== undefined) return text;
    } catch (e) {}
    return String(value);
  };
  const logAt = (level) => (...values) => call('log', { level, message: values.map(format).join(' ') });
  global.console = Object.freeze({
    log: logAt('log'), info: logAt('info'), warn: logAt('warn'), error: logAt('error'), debug: logAt('debug'),
  });

  // ---- timers ---------------------------------------------------------------
  const startTimer = (repeat) => (callback, ms, ...args) => {
    if (typeof callback !== 'function') throw new TypeError('callback must be a function');
    const id = ++seq;
    const delay = Math.max(0, Number(ms) || 0);
    timers.set(id, { callback, args, repeat });
    try {
      call('timer', { id, ms: delay, repeat });
    } catch (e) {
      timers.delete(id);
      throw e;
    }
    return id;
  };
  const clearTimer = (id) => {
    if (!timers.has(id)) return;
    timers.delete(id);
    call('clearTimer', { id });
  };
  global.setTimeout = startTimer(false);
  global.setInterval = startTimer(true);
  global.clearTimeout = clearTimer;
  global.clearInterval = clearTimer;

  // ---- bytes and text -------------------------------------------------------
  const bytesToBase64 = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 32768) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    }
    return btoa(text);
  };
  const asBytes = (value) => {
    if (value instanceof Uint8Array) return value;
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    throw new TypeError('expected bytes');
  };

  class TextEncoder {
    get encoding() { return 'utf-8'; }
    encode(input = '') {
      const text = String(input);
      const out = [];
      for (let i = 0; i < text.length; i++) {
        let c = text.charCodeAt(i);
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
          const d = text.charCodeAt(i + 1);
          if (d >= 0xdc00 && d <= 0xdfff) {
            c = 0x10000 + ((c - 0xd800) << 10) + (d - 0xdc00);
            i++;
          } else c = 0xfffd;
        } else if (c >= 0xd800 && c <= 0xdfff) c = 0xfffd;
        if (c < 0x80) out.push(c);
        else if (c < 0x800) out.push(0xc0 | (c >> 6), 0x80 | (c & 63));
        else if (c < 0x10000) out.push(0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
        else out.push(0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
      }
      return new Uint8Array(out);
    }
  }
  class TextDecoder {
    constructor(label = 'utf-8') {
      if (!/^utf-?8$/i.test(String(label))) throw new RangeError('unsupported encoding: ' + label);
    }
    get encoding() { return 'utf-8'; }
    decode(input) {
      if (input === undefined) return '';
      const b = asBytes(input);
      let out = '';
      const cont = (x) => x >= 0x80 && x <= 0xbf;
      for (let i = 0; i < b.length;) {
        const x = b[i];
        let cp = 0xfffd;
        let n = 1;
        if (x < 0x80) cp = x;
        else if (x >= 0xc2 && x <= 0xdf && cont(b[i + 1])) {
          cp = ((x & 31) << 6) | (b[i + 1] & 63);
          n = 2;
        } else if (x >= 0xe0 && x <= 0xef && cont(b[i + 1]) && cont(b[i + 2])) {
          cp = ((x & 15) << 12) | ((b[i + 1] & 63) << 6) | (b[i + 2] & 63);
          n = 3;
          if (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff)) cp = 0xfffd;
        } else if (x >= 0xf0 && x <= 0xf4 && cont(b[i + 1]) && cont(b[i + 2]) && cont(b[i + 3])) {
          cp = ((x & 7) << 18) | ((b[i + 1] & 63) << 12) | ((b[i + 2] & 63) << 6) | (b[i + 3] & 63);
          n = 4;
          if (cp < 0x10000 || cp > 0x10ffff) cp = 0xfffd;
        }
        out += String.fromCodePoint(cp);
        i += n;
      }
      return out;
    }
  }
  global.TextEncoder = TextEncoder;
  global.TextDecoder = TextDecoder;

  // ---- URLSearchParams and URL ------------------------------------------------
  const formDecode = (text) => {
    const plus = text.replace(/\+/g, ' ');
    try {
      return decodeURIComponent(plus);
    } catch (e) {
      return plus;
    }
  };
  const formEncode = (text) =>
    encodeURIComponent(text)
      .replace(/[!'()~]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase())
      .replace(/%20/g, '+');
  const paramsOwner = new WeakMap();

  class URLSearchParams {
    constructor(init = '') {
      this._pairs = [];
      if (init instanceof URLSearchParams) this._pairs = init._pairs.map((p) => [p[0], p[1]]);
      else if (Array.isArray(init)) this._pairs = init.map((p) => [String(p[0]), String(p[1])]);
      else if (init !== null && typeof init === 'object') {
        for (const key of Object.keys(init)) this._pairs.push([key, String(init[key])]);
      } else this._parse(String(init));
    }
    _parse(text) {
      this._pairs = [];
      if (text.startsWith('?')) text = text.slice(1);
      for (const piece of text.split('&')) {
        if (piece === '') continue;
        const eq = piece.indexOf('=');
        this._pairs.push(eq < 0 ? [formDecode(piece), ''] : [formDecode(piece.slice(0, eq)), formDecode(piece.slice(eq + 1))]);
      }
    }
    _changed() {
      const url = paramsOwner.get(this);
      if (url) url._search = this._pairs.length ? '?' + this.toString() : '';
    }
    get size() { return this._pairs.length; }
    append(name, value) {
      this._pairs.push([String(name), String(value)]);
      this._changed();
    }
    set(name, value) {
      name = String(name);
      const i = this._pairs.findIndex((p) => p[0] === name);
      if (i < 0) this._pairs.push([name, String(value)]);
      else {
        this._pairs[i][1] = String(value);
        this._pairs = this._pairs.filter((p, j) => j <= i || p[0] !== name);
      }
      this._changed();
    }
    get(name) {
      const p = this._pairs.find((q) => q[0] === String(name));
      return p ? p[1] : null;
    }
    getAll(name) { return this._pairs.filter((p) => p[0] === String(name)).map((p) => p[1]); }
    has(name) { return this._pairs.some((p) => p[0] === String(name)); }
    delete(name) {
      this._pairs = this._pairs.filter((p) => p[0] !== String(name));
      this._changed();
    }
    sort() {
      this._pairs.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
      this._changed();
    }
    forEach(callback, thisArg) {
      for (const [name, value] of this._pairs) callback.call(thisArg, value, name, this);
    }
    *entries() { for (const p of this._pairs) yield [p[0], p[1]]; }
    *keys() { for (const p of this._pairs) yield p[0]; }
    *values() { for (const p of this._pairs) yield p[1]; }
    [Symbol.iterator]() { return this.entries(); }
    toString() { return this._pairs.map((p) => formEncode(p[0]) + '=' + formEncode(p[1])).join('&'); }
  }

  const defaultPorts = { http: '80', https: '443', ws: '80', wss: '443' };
  const absoluteForm = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/(?:([^:@\/?#]*)(?::([^@\/?#]*))?@)?(\[[^\]]*\]|[^:\/?#]*)(?::(\d*))?([^?#]*)(\?[^#]*)?(#.*)?$/;
  const opaqueForm = /^([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(\?[^#]*)?(#.*)?$/;
  const removeDots = (path) => {
    const out = [];
    const parts = path.split('/');
    for (let i = 0; i < parts.length; i++) {
      const part = parts[i];
      const last = i === parts.length - 1;
      if (part === '.') {
        if (last) out.push('');
      } else if (part === '..') {
        if (out.length > 1) out.pop();
        if (last) out.push('');
      } else out.push(part);
    }
    let result = out.join('/');
    if (!result.startsWith('/')) result = '/' + result;
    return result;
  };
  const emptyMark = (text) => (text === '?' || text === '#' || text === undefined ? '' : text);

  class URL {
    constructor(input, base) {
      const text = String(input).trim();
      const m = absoluteForm.exec(text);
      if (m) return this._set(m);
      if (base !== undefined) {
        const b = base instanceof URL ? base : new URL(base);
        if (text.startsWith('//')) return this._set(absoluteForm.exec(b._scheme + ':' + text) || this._fail(text));
        let path = b._path;
        let search = b._search;
        let hash = '';
        let rest = text;
        const hashAt = rest.indexOf('#');
        if (hashAt >= 0) {
          hash = rest.slice(hashAt);
          rest = rest.slice(0, hashAt);
        }
        if (rest !== '') {
          const queryAt = rest.indexOf('?');
          search = queryAt >= 0 ? rest.slice(queryAt) : '';
          const p = queryAt >= 0 ? rest.slice(0, queryAt) : rest;
          if (p.startsWith('/')) path = p;
          else if (p !== '') path = path.slice(0, path.lastIndexOf('/') + 1) + p;
        }
        const user = b._username || b._password ? b._username + (b._password ? ':' + b._password : '') + '@' : '';
        return this._set(absoluteForm.exec(b._scheme + '://' + user + b.host + removeDots(path) + search + hash));
      }
      const o = opaqueForm.exec(text);
      if (o) {
        this._opaque = true;
        this._scheme = o[1].toLowerCase();
        this._username = this._password = this._hostname = this._port = '';
        this._path = o[2];
        this._search = emptyMark(o[3]);
        this._hash = emptyMark(o[4]);
        this._params();
        return;
      }
      this._fail(text);
    }
    _fail(text) { throw new TypeError('Invalid URL: ' + text); }
    _set(m) {
      if (!m) this._fail('');
      this._opaque = false;
      this._scheme = m[1].toLowerCase();
      this._username = m[2] || '';
      this._password = m[3] || '';
      this._hostname = (m[4] || '').toLowerCase();
      this._port = m[5] || '';
      if (defaultPorts[this._scheme] === this._port) this._port = '';
      this._path = removeDots(m[6] || '');
      this._search = emptyMark(m[7]);
      this._hash = emptyMark(m[8]);
      this._params();
    }
    _params() {
      this._searchParams = new URLSearchParams(this._search);
      paramsOwner.set(this._searchParams, this);
    }
    get protocol() { return this._scheme + ':'; }
    set protocol(v) { this._scheme = String(v).replace(/:$/, '').toLowerCase(); }
    get username() { return this._username; }
    set username(v) { this._username = String(v); }
    get password() { return this._password; }
    set password(v) { this._password = String(v); }
    get hostname() { return this._hostname; }
    set hostname(v) { this._hostname = String(v).toLowerCase(); }
    get port() { return this._port; }
    set port(v) {
      v = String(v);
      this._port = defaultPorts[this._scheme] === v ? '' : v;
    }
    get host() { return this._hostname + (this._port ? ':' + this._port : ''); }
    set host(v) {
      const [name, port] = String(v).split(':');
      this.hostname = name;
      this.port = port || '';
    }
    get origin() { return this._opaque ? 'null' : this._scheme + '://' + this.host; }
    get pathname() { return this._path; }
    set pathname(v) {
      v = String(v);
      this._path = v.startsWith('/') ? v : '/' + v;
    }
    get search() { return this._search; }
    set search(v) {
      v = String(v);
      this._search = v === '' || v === '?' ? '' : v.startsWith('?') ? v : '?' + v;
      this._params();
    }
    get searchParams() { return this._searchParams; }
    get hash() { return this._hash; }
    set hash(v) {
      v = String(v);
      this._hash = v === '' || v === '#' ? '' : v.startsWith('#') ? v : '#' + v;
    }
    get href() {
      if (this._opaque) return this._scheme + ':' + this._path + this._search + this._hash;
      const user = this._username || this._password ? this._username + (this._password ? ':' + this._password : '') + '@' : '';
      return this._scheme + '://' + user + this.host + this._path + this._search + this._hash;
    }
    set href(v) {
      const next = new URL(v);
      Object.assign(this, next);
      this._params();
    }
    toString() { return this.href; }
    toJSON() { return this.href; }
    static canParse(input, base) {
      try {
        new URL(input, base);
        return true;
      } catch (e) {
        return false;
      }
    }
  }
  global.URLSearchParams = URLSearchParams;
  global.URL = URL;

  // ---- AbortSignal and AbortController -------------------------------------------
  class AbortSignal {
    constructor() {
      this.aborted = false;
      this.reason = undefined;
      this.onabort = null;
      this._listeners = [];
    }
    addEventListener(type, listener) {
      if (type === 'abort' && typeof listener === 'function') this._listeners.push(listener);
    }
    removeEventListener(type, listener) { this._listeners = this._listeners.filter((l) => l !== listener); }
    throwIfAborted() { if (this.aborted) throw this.reason; }
    _abort(reason) {
      if (this.aborted) return;
      this.aborted = true;
      if (reason === undefined) {
        reason = new Error('This operation was aborted');
        reason.name = 'AbortError';
      }
      this.reason = reason;
      const event = { type: 'abort', target: this };
      for (const listener of [...this._listeners, this.onabort]) {
        if (typeof listener !== 'function') continue;
        try {
          listener.call(this, event);
        } catch (e) {
          global.console.error(e);
        }
      }
    }
    static abort(reason) {
      const signal = new AbortSignal();
      signal._abort(reason);
      return signal;
    }
    static timeout(ms) {
      const signal = new AbortSignal();
      global.setTimeout(() => {
        const error = new Error('The operation timed out');
        error.name = 'TimeoutError';
        signal._abort(error);
      }, ms);
      return signal;
    }
  }
  class AbortController {
    constructor() { this.signal = new AbortSignal(); }
    abort(reason) { this.signal._abort(reason); }
  }
  global.AbortSignal = AbortSignal;
  global.AbortController = AbortController;

  // ---- Headers, Response and fetch ---------------------------------------------
  class Headers {
    constructor(init) {
      this._map = new Map();
      this._cookies = [];
      if (init instanceof Headers) {
        for (const [k, v] of init._map) this._map.set(k, v);
        this._cookies = [...init._cookies];
      } else if (Array.isArray(init)) {
        for (const pair of init) this.append(pair[0], pair[1]);
      } else if (init !== null && typeof init === 'object') {
        for (const key of Object.keys(init)) this.append(key, init[key]);
      }
    }
    append(name, value) {
      name = String(name).toLowerCase();
      value = String(value);
      this._map.set(name, this._map.has(name) ? this._map.get(name) + ', ' + value : value);
      if (name === 'set-cookie') this._cookies.push(value);
    }
    set(name, value) {
      name = String(name).toLowerCase();
      value = String(value);
      this._map.set(name, value);
      if (name === 'set-cookie') this._cookies = [value];
    }
    get(name) {
      const v = this._map.get(String(name).toLowerCase());
      return v === undefined ? null : v;
    }
    getSetCookie() { return [...this._cookies]; }
    has(name) { return this._map.has(String(name).toLowerCase()); }
    delete(name) {
      name = String(name).toLowerCase();
      this._map.delete(name);
      if (name === 'set-cookie') this._cookies = [];
    }
    forEach(callback, thisArg) {
      for (const [name, value] of this._map) callback.call(thisArg, value, name, this);
    }
    *entries() { for (const [k, v] of this._map) yield [k, v]; }
    *keys() { yield* this._map.keys(); }
    *values() { yield* this._map.values(); }
    [Symbol.iterator]() { return this.entries(); }
  }

  class Response {
    constructor(reply) {
      this.status = reply.status;
      this.statusText = reply.statusText || '';
      this.ok = reply.status >= 200 && reply.status <= 299;
      this.url = reply.url || '';
      this.redirected = !!reply.redirected;
      this.headers = new Headers();
      for (const [name, value] of reply.headers || []) this.headers.append(name, value);
      this.bodyUsed = false;
      this._rid = reply.rid;
    }
    // The host hands the body over as a string (text) or an ArrayBuffer (bytes).
    _take(as) {
      if (this.bodyUsed) return Promise.reject(new TypeError('Body has already been consumed'));
      this.bodyUsed = true;
      try {
        return Promise.resolve(hostFn('body', encode({ rid: this._rid, as })));
      } catch (e) {
        return Promise.reject(e);
      }
    }
    text() { return this._take('text'); }
    json() { return this.text().then((text) => parse(text)); }
    bytes() { return this._take('bytes').then((buffer) => new Uint8Array(buffer)); }
    arrayBuffer() { return this._take('bytes'); }
    clone() { throw new TypeError('Response.clone is not supported'); }
  }

  const fetch = (input, init = {}) =>
    new Promise((resolve, reject) => {
      init = init || {};
      const url = input instanceof URL ? input.href : typeof input === 'string' ? input : String(input && input.url !== undefined ? input.url : input);
      const method = String(init.method === undefined ? 'GET' : init.method).toUpperCase();
      const headers = new Headers(init.headers);
      let body;
      let bodyBase64;
      const raw = init.body;
      if (raw === undefined || raw === null) {
      } else if (raw instanceof URLSearchParams) {
        body = raw.toString();
        if (!headers.has('content-type')) headers.set('content-type', 'application/x-www-form-urlencoded;charset=UTF-8');
      } else if (raw instanceof ArrayBuffer || ArrayBuffer.isView(raw)) {
        bodyBase64 = bytesToBase64(asBytes(raw));
      } else body = String(raw);
      const signal = init.signal;
      if (signal && signal.aborted) return reject(signal.reason);
      const redirect = init.redirect === 'manual' || init.redirect === 'error' ? init.redirect : 'follow';
      const id = ++seq;
      let settled = false;
      waiting.set(id, {
        resolve: (reply) => {
          settled = true;
          resolve(new Response(reply));
        },
        reject: (e) => {
          settled = true;
          reject(e);
        },
      });
      try {
        hostFn('fetch', encode({ id, url, method, headers: [...headers.entries()], body, bodyBase64, redirect }));
      } catch (e) {
        waiting.delete(id);
        return reject(e);
      }
      if (signal) {
        signal.addEventListener('abort', () => {
          if (settled || !waiting.has(id)) return;
          waiting.delete(id);
          try {
            call('abort', { id });
          } catch (e) {}
          reject(signal.reason);
        });
      }
    });
  global.Headers = Headers;
  global.Response = Response;
  global.fetch = fetch;

  // ---- host -----------------------------------------------------------------
  const info = call('info') || {};
  const unsupported = (name) => () => {
    const error = new Error(`host.${name} is not supported by this app yet`);
    error.code = 'unsupported';
    throw error;
  };
  const program = (proc, path) =>
    Object.freeze({
      path,
      get pid() { return call('proc.pid', { proc }); },
      write(text) { call('proc.write', { proc, text: String(text) }); },
      closeStdin() { call('proc.closeStdin', { proc }); },
      readLine() { return callAsync('proc.readLine', { proc }); },
      wait() { return callAsync('proc.wait', { proc }); },
      kill() { call('proc.kill', { proc }); },
      errorOutput() { return call('proc.stderr', { proc }); },
    });
  global.host = Object.freeze({
    platform: info.platform,
    arch: info.arch,
    dir: info.dir,
    dataDir: info.dataDir,
    storage: Object.freeze({
      get(key) { return call('storage.get', { key: String(key) }); },
      set(key, value) { call('storage.set', { key: String(key), value: value === undefined ? null : value }); },
      remove(key) { call('storage.remove', { key: String(key) }); },
    }),
    language() { return call('language'); },
    t(text) { return call('t', { text: String(text) }); },
    setting(key) { return call('setting', { key: String(key) }); },
    openURL(url) { call('openURL', { url: String(url) }); },
    crypto: Object.freeze({
      md5(text) { return call('md5', { text: String(text) }); },
      aesEcbEncrypt(key, text) { return call('aesEcbEncrypt', { key: String(key), text: String(text) }); },
    }),
    signInPrompt(options) {
      const o = options || {};
      call('signInPrompt', { qr: o.qr ? String(o.qr) : '', text: o.text ? String(o.text) : '' });
    },
    webSignIn(options) {
      const o = options || {};
      return callAsync('webSignIn', {
        url: o.url === undefined ? '' : String(o.url),
        cookiesOf: o.cookiesOf === undefined ? '' : String(o.cookiesOf),
        until: Array.isArray(o.until) ? o.until.map(String) : [],
        userAgent: o.userAgent === undefined ? undefined : String(o.userAgent),
      });
    },
    spawn(command, args = []) {
      const reply = call('spawn', { command: String(command), args: Array.isArray(args) ? args.map(String) : [] });
      return program(reply.proc, reply.path);
    },
    waitForRedirect: unsupported('waitForRedirect'),
    removeDataDir: unsupported('removeDataDir'),
  });

  // ---- __mlv: the worker's way in --------------------------------------------
  const errorMessage = (e) => {
    if (e === null || typeof e !== 'object') return format(e);
    let text = e.name ? `${e.name}: ` : '';
    text += 'message' in e && e.message !== '' ? String(e.message) : format(e);
    if (typeof e.stack === 'string' && e.stack.trim() !== '') {
      const line = e.stack.trim().split('\n')[0].trim().replace(/^at /, '');
      text += ` (${line})`;
    }
    return text;
  };
  // A success is written out around the value's own JSON text: the same
  // text as stringifying the whole map, without a map made and walked for
  // every call. A value with no JSON form (undefined, a function) is null.
  const settleText = (id, value) => {
    const text = value === undefined || value === null ? 'null' : stringify(value);
    return '{"id":' + id + ',"ok":true,"value":' + (text === undefined ? 'null' : text) + '}';
  };
  const settle = (id, ok, value) => {
    try {
      // Only the worker's own ids are written out; anything else a script
      // hands __mlv.call goes through the encoder.
      if (ok && isSafeInteger(id) && id >= 0) hostFn('settle', settleText(id, value));
      else if (ok) call('settle', { id, ok: true, value: value === undefined ? null : value });
      else call('settle', { id, ok: false, error: errorOf(value) });
    } catch (e) {
      call('settle', { id, ok: false, error: errorOf(e) });
    }
  };
  const errorOf = (e) => {
    if (e !== null && typeof e === 'object') {
      return {
        code: typeof e.code === 'string' ? e.code : '',
        message: 'message' in e ? String(e.message) : format(e),
        stack: e.stack !== undefined ? String(e.stack) : '',
      };
    }
    return { code: '', message: format(e), stack: '' };
  };

  const mlv = Object.freeze({
    load(main) {
      import(main).then(
        (ns) => {
          namespace = ns;
          settle(0, true, Object.keys(ns).filter((k) => typeof ns[k] === 'function'));
        },
        (e) => call('settle', { id: 0, ok: false, error: { code: '', message: errorMessage(e), stack: '' } })
      );
    },
    call(id, name, params) {
      let value;
      try {
        const f = namespace ? namespace[name] : undefined;
        if (typeof f !== 'function') {
          const error = new Error(`${name} is not exported`);
          error.code = 'unsupported';
          throw error;
        }
        value = f(params === null || params === undefined ? {} : params);
      } catch (e) {
        return settle(id, false, e);
      }
      // A plain value settles at once; anything that may be a promise or
      // another thenable settles once it has.
      if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return settle(id, true, value);
      let pending;
      try {
        pending = Promise.resolve(value);
      } catch (e) {
        return settle(id, false, e);
      }
      pending.then((v) => settle(id, true, v), (e) => settle(id, false, e));
    },
    resolve(id, ok, value) {
      const op = waiting.get(id);
      if (!op) return;
      waiting.delete(id);
      if (ok) return op.resolve(value);
      const v = value || {};
      const error = new Error(v.message || 'failed');
      if (v.name) error.name = v.name;
      if (v.code !== undefined) error.code = v.code;
      op.reject(error);
    },
    fire(id) {
      const timer = timers.get(id);
      if (!timer) return;
      if (!timer.repeat) timers.delete(id);
      try {
        timer.callback(...timer.args);
      } catch (e) {
        global.console.error(e);
      }
    },
    // The worker's one way in: the same text every time, which the engine
    // compiles once; what to do comes from the host as [kind, ...arguments].
    enter() {
      const entry = call('entry');
      if (!Array.isArray(entry)) return;
      switch (entry[0]) {
        case 'call': return mlv.call(entry[1], entry[2], entry[3]);
        case 'resolve': return mlv.resolve(entry[1], entry[2], entry[3]);
        case 'fire': return mlv.fire(entry[1]);
        case 'load': return mlv.load(entry[1]);
      }
    },
  });
  Object.defineProperty(global, '__mlv', { value: mlv, enumerable: false, writable: false, configurable: false });
})(globalThis);
