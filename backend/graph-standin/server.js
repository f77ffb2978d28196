// The social graph of the local backend: the game's own stand-in for the social network, so that
// logins, friends, posts and invitations can be played and tested on this machine.
//
//   node server.js --port 0 --state DIR/graph.json [--fixtures fixtures.json] [--control]
//
// It prints "graph-standin listening on PORT" once it listens (port 0 picks a free one) and keeps
// its users, friendships and tokens in the state file, so a restart keeps who is who.
//
// What the game uses (the token as "Authorization: Bearer T", or access_token=T):
//   GET  /dialog/oauth?client_id&redirect_uri&state&scope  the login page: pick a player
//   POST /dialog/oauth/confirm                              sends the browser back to the game's
//                                                           loopback address with a new token
//   GET  /me, /me/permissions, /me/friends                  the player, the permissions, friends who play
//   POST /me/feed, /me/photos, /apprequests                 recorded (see records in the state file)
//   POST /APPID/activities                                  the install notice (recorded)
//   GET  /ID/picture?width&height                           the player's picture (a PNG of their colour)
// What the backend uses:
//   GET  /debug_token?input_token=T&user_id=ID              {data: {is_valid, user_id}}: did we issue T for ID
// With --control (tests only), under /control/ (JSON bodies):
//   POST users {id, first_name, email, friends: [ids], installed}   adds or replaces a user
//   POST token {user_id, scope: [..], expires_in}                   mints a token as a login would
//   POST decline {user_id, permission}                              that permission is declined from now on
//   POST behaviour {user_id, delay_ms, fail: "all"|path|null}       that player's requests are
//                                                                   answered slowly, or fail (one
//                                                                   player's, so tests side by side
//                                                                   do not meet)
//   GET  records                                                    what the game sent
const http = require('http');
const fs = require('fs');
const crypto = require('crypto');
const zlib = require('zlib');
const { URL } = require('url');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf('--' + name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const PORT = Number(option('port', '0'));
const STATE_FILE = option('state', null);
const FIXTURES = option('fixtures', null);
const CONTROL = args.includes('--control');
const TOKEN_SECONDS = 60 * 24 * 3600;
const MAX_BODY = 64 * 1024;
const MAX_USERS = 10000;

let state = { users: {}, tokens: {}, records: [] };
if (STATE_FILE && fs.existsSync(STATE_FILE)) {
  try { state = JSON.parse(fs.readFileSync(STATE_FILE, 'utf8')); } catch (e) {
    console.error(`graph-standin: ${STATE_FILE} is not readable (${e.message}); starting empty`);
  }
}
const behaviours = {};  // user id -> {delayMs, fail}
const save = () => {
  if (!STATE_FILE) return;
  const tmp = STATE_FILE + '.tmp';
  fs.writeFileSync(tmp, JSON.stringify(state), { mode: 0o600 });
  fs.renameSync(tmp, STATE_FILE);
};

const isId = v => typeof v === 'string' && /^[0-9]{1,32}$/.test(v);
const text = (v, max) => (typeof v === 'string' ? v.slice(0, max) : undefined);
const PERMISSIONS = ['public_profile', 'user_friends', 'email', 'publish_actions'];
const DEFAULT_SCOPE = ['public_profile', 'user_friends', 'email'];

function addUser(u) {
  if (!u || !isId(u.id)) throw new Error('a user needs a numeric id');
  if (!state.users[u.id] && Object.keys(state.users).length >= MAX_USERS) throw new Error('too many users');
  const before = state.users[u.id] || { friends: [], declined: [] };
  const user = {
    id: u.id,
    first_name: text(u.first_name, 64) || 'Player',
    email: text(u.email, 254),
    installed: u.installed !== false,
    friends: Array.isArray(u.friends) ? u.friends.filter(isId) : before.friends,
    declined: before.declined,
  };
  state.users[u.id] = user;
  // Friendship goes both ways.
  for (const f of user.friends) {
    if (state.users[f] && !state.users[f].friends.includes(user.id)) state.users[f].friends.push(user.id);
  }
  for (const other of Object.values(state.users)) {
    if (other.friends.includes(user.id) && !user.friends.includes(other.id)) user.friends.push(other.id);
  }
  return user;
}

function mint(userId, scope, expiresIn) {
  const token = crypto.randomBytes(24).toString('hex');
  const seconds = Number.isInteger(expiresIn) && expiresIn > 0 && expiresIn <= TOKEN_SECONDS ? expiresIn : TOKEN_SECONDS;
  const wanted = (Array.isArray(scope) ? scope : []).filter(p => PERMISSIONS.includes(p));
  state.tokens[token] = { user_id: userId, scope: ['public_profile', ...wanted.filter(p => p !== 'public_profile')],
                          expires: Math.floor(Date.now() / 1000) + seconds };
  // Tokens that ran out are forgotten.
  const now = Date.now() / 1000;
  for (const [t, v] of Object.entries(state.tokens)) if (v.expires < now) delete state.tokens[t];
  save();
  return { token, expires_in: seconds };
}

function tokenOf(req, url) {
  const auth = req.headers.authorization || '';
  const t = auth.startsWith('Bearer ') ? auth.slice(7) : url.searchParams.get('access_token');
  const entry = t && Object.prototype.hasOwnProperty.call(state.tokens, t) ? state.tokens[t] : null;
  if (!entry || entry.expires < Date.now() / 1000 || !state.users[entry.user_id]) return null;
  return entry;
}

function granted(entry, permission) {
  const user = state.users[entry.user_id];
  return entry.scope.includes(permission) && !user.declined.includes(permission);
}

// A player's picture: a square PNG in a colour drawn from the id, with a lighter middle.
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = buf => {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const chunk = (type, data) => {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
};
function picture(id, side) {
  const hash = crypto.createHash('sha256').update(id).digest();
  const [r, g, b] = [hash[0], hash[1], hash[2]].map(v => 60 + (v % 160));
  const rows = [];
  for (let y = 0; y < side; y++) {
    const row = Buffer.alloc(1 + side * 3);
    for (let x = 0; x < side; x++) {
      const d = Math.hypot(x - side / 2, y - side / 2) < side / 4 ? 60 : 0;
      row[1 + x * 3] = Math.min(255, r + d); row[2 + x * 3] = Math.min(255, g + d); row[3 + x * 3] = Math.min(255, b + d);
    }
    rows.push(row);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(side, 0); ihdr.writeUInt32BE(side, 4);
  ihdr[8] = 8; ihdr[9] = 2;  // 8 bits, RGB
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

const send = (res, status, body) => {
  const data = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': typeof body === 'string' ? 'text/html; charset=utf-8' : 'application/json',
                          'Cache-Control': 'no-store' });
  res.end(data);
};
const graphError = (res, status, message, code = 190) =>
  send(res, status, { error: { message, type: 'OAuthException', code } });
const escapeHtml = s => String(s).replace(/[&<>"']/g, c => `&#${c.charCodeAt(0)};`);

// The game's loopback listener: http, 127.0.0.1, a port, the root path; nothing else gets a token.
function loopbackRedirect(value) {
  try {
    const u = new URL(value);
    if (u.protocol !== 'http:' || u.hostname !== '127.0.0.1' || !u.port || u.pathname !== '/' || u.search || u.hash)
      return null;
    return u;
  } catch { return null; }
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    let size = 0;
    const parts = [];
    req.on('data', c => {
      size += c.length;
      if (size > MAX_BODY) { reject(new Error('body too large')); req.destroy(); } else parts.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(parts).toString('utf8')));
    req.on('error', reject);
  });
}
const parseBody = (req, raw) => {
  if (!raw) return {};
  if ((req.headers['content-type'] || '').startsWith('application/x-www-form-urlencoded'))
    return Object.fromEntries(new URLSearchParams(raw));
  const v = JSON.parse(raw);
  return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
};

function loginPage(url) {
  const redirect = loopbackRedirect(url.searchParams.get('redirect_uri') || '');
  if (!redirect) return { status: 400, body: '<!doctype html><p>This login can only return to the game on this computer.</p>' };
  const hidden = ['client_id', 'redirect_uri', 'state', 'scope']
    .map(k => `<input type="hidden" name="${k}" value="${escapeHtml(url.searchParams.get(k) || '')}">`).join('');
  const players = Object.values(state.users).filter(u => u.installed !== false)
    .map(u => `<li><form method="post" action="/dialog/oauth/confirm">${hidden}` +
              `<input type="hidden" name="user_id" value="${u.id}">` +
              `<button>Log in as ${escapeHtml(u.first_name)} (${u.id})</button></form></li>`).join('');
  return {
    status: 200,
    body: `<!doctype html><title>Log in to Harvora</title><h1>Log in to Harvora</h1>` +
          `<p>Harvora asks for: ${escapeHtml(url.searchParams.get('scope') || 'public_profile')}</p><ul>${players}</ul>` +
          `<form method="post" action="/dialog/oauth/confirm">${hidden}<input type="hidden" name="error" value="access_denied">` +
          `<button>Cancel</button></form>`,
  };
}

async function handle(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const path = url.pathname.replace(/\/+$/, '') || '/';
  if (path.startsWith('/control/')) {
    if (!CONTROL) return graphError(res, 404, 'no such path', 803);
    const body = req.method === 'POST' ? parseBody(req, await readBody(req)) : {};
    const what = path.slice('/control/'.length);
    if (what === 'users' && req.method === 'POST') return send(res, 200, addUser(body));
    if (what === 'token' && req.method === 'POST') {
      if (!state.users[body.user_id]) return graphError(res, 404, 'no such user', 803);
      return send(res, 200, mint(body.user_id, Array.isArray(body.scope) ? body.scope : DEFAULT_SCOPE, body.expires_in));
    }
    if (what === 'decline' && req.method === 'POST') {
      const u = state.users[body.user_id];
      if (!u || !PERMISSIONS.includes(body.permission)) return graphError(res, 400, 'no such user or permission', 100);
      if (!u.declined.includes(body.permission)) u.declined.push(body.permission);
      save();
      return send(res, 200, { ok: true });
    }
    if (what === 'behaviour' && req.method === 'POST') {
      if (!state.users[body.user_id]) return graphError(res, 404, 'no such user', 803);
      const b = { delayMs: Math.max(0, Math.min(Number(body.delay_ms) || 0, 60000)),
                  fail: typeof body.fail === 'string' ? body.fail : null };
      behaviours[body.user_id] = b;
      return send(res, 200, b);
    }
    if (what === 'records' && req.method === 'GET') return send(res, 200, { records: state.records });
    return graphError(res, 404, 'no such control', 803);
  }

  if (path === '/dialog/oauth' && req.method === 'GET') {
    const page = loginPage(url);
    return send(res, page.status, page.body);
  }
  if (path === '/dialog/oauth/confirm' && req.method === 'POST') {
    const form = parseBody(req, await readBody(req));
    const redirect = loopbackRedirect(form.redirect_uri || '');
    if (!redirect) return send(res, 400, '<!doctype html><p>This login can only return to the game on this computer.</p>');
    const back = new URLSearchParams({ state: String(form.state || '') });
    if (form.error || !state.users[form.user_id]) {
      back.set('error', 'access_denied');
    } else {
      // Like a social app's configured login, the page grants the game's usual permissions with
      // whatever the game asked for; a permission declined stays declined.
      const minted = mint(form.user_id, [...DEFAULT_SCOPE, ...String(form.scope || '').split(',')], undefined);
      back.set('access_token', minted.token);
      back.set('expires_in', String(minted.expires_in));
    }
    res.writeHead(303, { Location: redirect.origin + '/?' + back.toString(), 'Cache-Control': 'no-store' });
    return res.end();
  }
  if (path === '/debug_token' && req.method === 'GET') {
    const entry = Object.prototype.hasOwnProperty.call(state.tokens, url.searchParams.get('input_token') || '')
      ? state.tokens[url.searchParams.get('input_token')] : null;
    const valid = !!entry && entry.expires >= Date.now() / 1000 && entry.user_id === url.searchParams.get('user_id');
    return send(res, 200, { data: { is_valid: valid, user_id: valid ? entry.user_id : undefined } });
  }
  const activity = path.match(/^\/([0-9]{1,32})\/activities$/);
  if (activity && req.method === 'POST') {
    state.records.push({ kind: 'install', app_id: activity[1], at: Date.now() });
    save();
    return send(res, 200, { success: true });
  }

  const pictureOf = path.match(/^\/([0-9]{1,32})\/picture$/);
  if (pictureOf && req.method === 'GET') {
    if (!state.users[pictureOf[1]]) return graphError(res, 404, 'no such user', 803);
    const side = Math.max(16, Math.min(Number(url.searchParams.get('width')) || 200, 400));
    res.writeHead(200, { 'Content-Type': 'image/png', 'Cache-Control': 'max-age=3600' });
    return res.end(picture(pictureOf[1], side));
  }

  const entry = tokenOf(req, url);
  if (!entry) return graphError(res, 400, 'Invalid OAuth access token.');
  const behaviour = behaviours[entry.user_id];
  if (behaviour && behaviour.delayMs) await new Promise(r => setTimeout(r, behaviour.delayMs));
  if (behaviour && behaviour.fail && (behaviour.fail === 'all' || path === '/' + behaviour.fail))
    return graphError(res, 500, 'An unexpected error has occurred. Please retry your request later.', 2);
  const me = state.users[entry.user_id];
  if (path === '/me' && req.method === 'GET') {
    const out = { id: me.id, first_name: me.first_name, name: me.first_name };
    if (me.email && granted(entry, 'email')) out.email = me.email;
    return send(res, 200, out);
  }
  if (path === '/me/permissions' && req.method === 'GET') {
    return send(res, 200, { data: PERMISSIONS.filter(p => entry.scope.includes(p) || me.declined.includes(p))
      .map(p => ({ permission: p, status: granted(entry, p) ? 'granted' : 'declined' })) });
  }
  if (path === '/me/friends' && req.method === 'GET') {
    if (!granted(entry, 'user_friends')) return send(res, 200, { data: [], summary: { total_count: 0 } });
    const friends = me.friends.map(id => state.users[id]).filter(u => u && u.installed !== false);
    return send(res, 200, { data: friends.map(u => ({ id: u.id, name: u.first_name })),
                            summary: { total_count: me.friends.length } });
  }
  if ((path === '/me/feed' || path === '/me/photos') && req.method === 'POST') {
    if (!granted(entry, 'publish_actions'))
      return graphError(res, 403, '(#200) The user hasn\'t authorized the application to perform this action', 200);
    const body = parseBody(req, await readBody(req));
    const id = me.id + '_' + crypto.randomBytes(6).toString('hex');
    state.records.push({ kind: path === '/me/feed' ? 'feed' : 'photo', from: me.id, id, parameters: body, at: Date.now() });
    save();
    return send(res, 200, { id });
  }
  if (path === '/apprequests' && req.method === 'POST') {
    const body = parseBody(req, await readBody(req));
    // The desktop's dialog invites every friend the filter names.
    const to = me.friends.map(id => state.users[id]).filter(u => u && (body.filters !== 'app_non_users' || !u.installed))
      .map(u => u.id);
    const request = crypto.randomBytes(8).toString('hex');
    state.records.push({ kind: 'apprequest', from: me.id, request, to, parameters: body, at: Date.now() });
    save();
    return send(res, 200, { request, to });
  }
  return graphError(res, 404, 'Unknown path components', 2500);
}

if (FIXTURES) {
  const fixtures = JSON.parse(fs.readFileSync(FIXTURES, 'utf8'));
  for (const u of fixtures.users || []) addUser(u);
  save();
}

const server = http.createServer((req, res) => {
  handle(req, res).catch(e => {
    if (!res.headersSent) graphError(res, 400, String(e.message || e).slice(0, 200), 100);
  });
});
server.listen(PORT, '127.0.0.1', () => {
  console.log(`graph-standin listening on ${server.address().port}`);
});
const stop = () => server.close(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
