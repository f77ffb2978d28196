// Parse Server configuration of Harvora's self-hosted backend, started by scripts/backend.sh as
// `parse-server config.js` from its run folder (Parse Server writes files/ and logs/ there).
// Every address, key and password comes from the environment that the script sets; none is
// written here. The classes the game uses are declared below with their permissions, and no
// client may create another.
const fs = require('fs');
const path = require('path');
const env = process.env;

const need = name => {
  if (!env[name]) throw new Error(`${name} is not set (start the backend with scripts/backend.sh)`);
  return env[name];
};
const PORT = Number(need('HARVORA_PARSE_PORT'));
const MOUNT = '/1';
const APP_ID = need('HARVORA_APP_ID');
const REST_KEY = need('HARVORA_REST_KEY');
const MASTER_KEY = need('HARVORA_MASTER_KEY');
const RUN_DIR = env.HARVORA_RUN_DIR || process.cwd();
const readJson = require('express').json({ limit: '64kb', type: () => true });
const record = (file, obj) => fs.appendFileSync(path.join(RUN_DIR, file), JSON.stringify(obj) + '\n');

// Class-level permissions: {} is nobody but the master key; '*' everyone with the application's
// keys; requiresAuthentication a logged-in user. Object ACLs (set by the cloud code) narrow these.
const nobody = {};
const everyone = { '*': true };
const loggedIn = { requiresAuthentication: true };
const clp = p => ({
  find: nobody, count: nobody, get: nobody, create: nobody, update: nobody, delete: nobody,
  addField: nobody, protectedFields: {}, ...p,
});

const definitions = [
  {
    className: '_User',
    fields: {
      currency: { type: 'Number' }, tokens: { type: 'Number' }, scores: { type: 'Array' },
      name: { type: 'String' }, facebookID: { type: 'String' }, devices: { type: 'Array' },
      promotions: { type: 'Array' },
    },
    // Friends are found by querying users; what they may see of each other is cut down below.
    classLevelPermissions: clp({ find: everyone, count: nobody, get: everyone, create: everyone,
                                 update: everyone, delete: everyone }),
  },
  {
    className: 'Gifts',
    fields: { status: { type: 'String' }, to: { type: 'String' }, from: { type: 'String' },
              expirationTime: { type: 'Number' }, seed: { type: 'Number' },
              collectKey: { type: 'String' } },  // written by collectGift alone
    classLevelPermissions: clp({ find: loggedIn, get: loggedIn, create: loggedIn, update: loggedIn,
                                 delete: loggedIn }),
  },
  {
    className: 'Referrals',
    fields: { userID: { type: 'String' } },
    classLevelPermissions: clp({ find: loggedIn, get: loggedIn, create: loggedIn, update: loggedIn,
                                 delete: loggedIn }),
  },
  {
    className: 'AndroidInstallation',
    fields: { userID: { type: 'String' }, playerID: { type: 'String' }, isEnabled: { type: 'Boolean' } },
    classLevelPermissions: clp({ find: loggedIn, get: loggedIn, create: loggedIn, update: loggedIn }),
  },
  {
    className: 'PublishedPromo',
    fields: { userID: { type: 'String' }, promo_id: { type: 'String' } },
    classLevelPermissions: clp({ find: loggedIn, get: loggedIn, create: loggedIn }),
  },
  {
    // Purchases: created by the game, linked to the buyer, never listed by any client.
    className: 'Transactions',
    fields: { productId: { type: 'String' }, deviceId: { type: 'String' }, device: { type: 'String' },
              verified: { type: 'Boolean' }, user: { type: 'Pointer', targetClass: '_User' },
              credited: { type: 'Boolean' } },
    classLevelPermissions: clp({ create: everyone, update: loggedIn }),
  },
  {
    // Crash reports: written by the game (the screenshot's address once), read by nobody.
    className: 'Exceptions',
    fields: { message: { type: 'String' }, device: { type: 'String' }, os_version: { type: 'String' },
              account_id: { type: 'String' }, version: { type: 'String' }, device_id: { type: 'String' },
              architecture: { type: 'String' }, screenshot: { type: 'String' },
              replay: { type: 'String' } },
    classLevelPermissions: clp({ create: everyone, update: everyone }),
  },
  {
    // The versions in the stores: read by everyone, written with the master key only.
    className: 'Version',
    fields: { version: { type: 'String' }, status: { type: 'String' } },
    classLevelPermissions: clp({ find: everyone, get: everyone }),
  },
];

module.exports = {
  appId: APP_ID,
  masterKey: MASTER_KEY,
  masterKeyIps: ['127.0.0.1', '::1'],
  restAPIKey: REST_KEY,
  databaseURI: need('HARVORA_PG_URI'),
  host: '127.0.0.1',
  port: PORT,
  mountPath: MOUNT,
  serverURL: `http://127.0.0.1:${PORT}${MOUNT}`,
  publicServerURL: `http://127.0.0.1:${PORT}${MOUNT}`,
  cloud: path.join(__dirname, 'cloud', 'main.js'),
  filesAdapter: { module: '@parse/fs-files-adapter', options: { filesSubDirectory: 'harvora' } },
  // The game uploads its crash screenshot before any login; only pictures and text are taken.
  fileUpload: { enableForPublic: true, enableForAnonymousUser: true, enableForAuthenticatedUser: true,
                fileExtensions: ['jpg', 'jpeg', 'png', 'txt'] },
  maxUploadSize: '5mb',
  allowClientClassCreation: false,
  schema: { definitions, lockSchemas: true, strict: false, deleteExtraFields: false,
            recreateModifiedFields: false },
  enforcePrivateUsers: false,  // friends are found by querying users
  // What other players never see of a user; the user sees all of their own record.
  protectedFields: { _User: { '*': ['email', 'username', 'devices', 'currency', 'tokens', 'promotions'] } },
  auth: { facebook: { module: path.join(__dirname, 'auth', 'facebook-offline.js') } },
  push: {
    adapter: {  // no APNs here: each push is recorded in push.jsonl
      getValidPushTypes: () => ['ios', 'android'],
      send: async (body, installations) => {
        record('push.jsonl', { where: body.where, data: body.data,
                               deviceTokens: installations.map(i => i.deviceToken) });
        return installations.map(i => ({ transmitted: true,
                                          device: { deviceToken: i.deviceToken, deviceType: i.deviceType } }));
      },
    },
  },
  analyticsAdapter: {  // /1/events/*: recorded in events.jsonl
    appOpened: body => { record('events.jsonl', { event: 'AppOpened', body }); return Promise.resolve({}); },
    trackEvent: (event, body) => { record('events.jsonl', { event, body }); return Promise.resolve({}); },
  },
  middleware(req, res, next) {
    const p = req.path;
    if ((req.method === 'GET' || req.method === 'POST') && p === MOUNT + '/login') {
      // The game tells a missing device user by this text.
      const json = res.json.bind(res);
      res.json = b => json(b && b.code === 101 ? { code: 101, error: 'invalid login parameters' } : b);
    }
    // A log-in must not turn into linking the identity to the user of the last session.
    if (req.method === 'POST' && p === MOUNT + '/users') delete req.headers['x-parse-session-token'];
    // A client push (with the REST key and a logged-in user) may only reach one user by id.
    if (req.method === 'POST' && p === MOUNT + '/push' && req.get('X-Parse-Application-Id') === APP_ID &&
        req.get('X-Parse-REST-API-Key') === REST_KEY && req.get('X-Parse-Session-Token')) {
      return readJson(req, res, async () => {
        const where = req.body && req.body.where;
        const session = await new Parse.Query('_Session')
          .equalTo('sessionToken', req.get('X-Parse-Session-Token'))
          .greaterThan('expiresAt', new Date())
          .first({ useMasterKey: true })
          .catch(() => undefined);
        if (session && where && typeof where.userID === 'string' && Object.keys(where).length === 1)
          req.headers['x-parse-master-key'] = MASTER_KEY;
        next();
      });
    }
    next();
  },
  logLevel: env.HARVORA_PARSE_LOG_LEVEL || 'warn',
};
