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

  // ---- web platform pieces (filled in below) --------------------------------
  // @@WEB@@

  // ---- host -----------------------------------------------------------------
  const info = call('info') || {};
  global.host = Object.freeze({
    platform: info.platform, arch: info.arch, dir: info.dir, dataDir: info.dataDir,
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
  const settle = (id, ok, value) => {
    const args = ok
      ? { id, ok: true, value: value === undefined ? null : value }
      : { id, ok: false, error: errorOf(value) };
    try {
      call('settle', args);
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
      Promise.resolve()
        .then(() => {
          const f = namespace ? namespace[name] : undefined;
          if (typeof f !== 'function') {
            const error = new Error(`${name} is not exported`);
            error.code = 'unsupported';
            throw error;
          }
          return f(params === null || params === undefined ? {} : params);
        })
        .then((value) => settle(id, true, value), (e) => settle(id, false, e));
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
  });
  Object.defineProperty(global, '__mlv', { value: mlv, enumerable: false, writable: false, configurable: false });
})(globalThis);
