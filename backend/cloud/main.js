// Cloud code of Harvora's backend: who may see and change what, and the one way a balance rises.
//
// Every object a client creates gets its ACL here, whatever the client sent:
//   - a user's record: everyone reads (friends need name, scores and the Facebook id; the rest is a
//     protected field), only the user writes;
//   - a purchase: only its buyer; a crash report: nobody reads, it is written once more (the
//     screenshot's address);
//   - a gift: only its two players.
// The gem and token balances (`currency`, `tokens`) may go down with a plain update (spending),
// but rise only through the function `changeBalance`, which needs a reason it can check, or through
// `buyOffer`, which trades tokens for what they buy.

const STARTING_GEMS = 20;   // a new player's gems; a new device user starts with no more
const PACK_GEMS = { pack1: 22, pack2: 120, pack3: 250, pack4: 530 };  // product id suffix -> gems
const PROMOTIONS = { facebook_login: 40, share: 40 };                  // once per user each

const fail = (code, text) => { throw new Parse.Error(code, text); };
const onlyUser = user => {
  const acl = new Parse.ACL();
  if (user) { acl.setReadAccess(user.id, true); acl.setWriteAccess(user.id, true); }
  return acl;
};
const isCount = v => typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= 1e9;

Parse.Cloud.beforeSave(Parse.User, req => {
  const user = req.object;
  if (req.master) return;
  if (!req.original) {
    // Sign-up (the device user) or a first Facebook log-in: never more than a new player has.
    const gems = user.get('currency');
    if (gems !== undefined && (!isCount(gems))) fail(Parse.Error.INVALID_VALUE, 'currency must be a count');
    if (gems === undefined || gems > STARTING_GEMS) user.set('currency', Math.min(gems ?? STARTING_GEMS, STARTING_GEMS));
    user.set('tokens', 0);
    if (user.has('promotions')) user.unset('promotions');
    const acl = new Parse.ACL();
    acl.setPublicReadAccess(true);
    user.setACL(acl);  // the server adds the user's own read and write once it has an id
    return;
  }
  for (const field of ['currency', 'tokens']) {
    if (!user.dirty(field)) continue;
    const now = user.get(field), before = req.original.get(field) ?? 0;
    if (!isCount(now)) fail(Parse.Error.INVALID_VALUE, `${field} must be a count`);
    if (now > before) fail(Parse.Error.OPERATION_FORBIDDEN, `${field} can only rise through changeBalance`);
  }
  if (user.dirty('promotions')) fail(Parse.Error.OPERATION_FORBIDDEN, 'promotions are kept by the server');
  if (user.dirty('ACL')) fail(Parse.Error.OPERATION_FORBIDDEN, 'a user record keeps its access rights');
});

// Raises or lowers the caller's balance for a reason the server can check:
//   {field: "currency", amount: -17, reason: "spend"}
//   {field: "currency", reason: "purchase", transaction: "<Transactions id>"}  (the pack's gems)
//   {field: "currency", amount: 40, reason: "promotion", promotion: "facebook_login"}
// Answers {currency: n} or {tokens: n}, the balance after the change.
Parse.Cloud.define('changeBalance', async req => {
  const user = req.user;
  if (!user) fail(Parse.Error.INVALID_SESSION_TOKEN, 'log in first');
  const { field, reason } = req.params;
  let amount = req.params.amount;
  if (field !== 'currency' && field !== 'tokens') fail(Parse.Error.INVALID_VALUE, 'field must be currency or tokens');
  if (amount !== undefined && (!Number.isInteger(amount) || Math.abs(amount) > 1e6))
    fail(Parse.Error.INVALID_VALUE, 'amount must be a whole number');
  await user.fetch({ useMasterKey: true });
  const before = user.get(field) ?? 0;
  if (reason === 'spend') {
    if (amount === undefined || amount > 0) fail(Parse.Error.OPERATION_FORBIDDEN, 'spending lowers a balance');
  } else if (reason === 'purchase') {
    if (field !== 'currency') fail(Parse.Error.OPERATION_FORBIDDEN, 'purchases buy gems');
    const q = new Parse.Query('Transactions');
    const purchase = await q.get(String(req.params.transaction || ''), { useMasterKey: true })
      .catch(() => fail(Parse.Error.OBJECT_NOT_FOUND, 'no such purchase'));
    const buyer = purchase.get('user');
    if (!buyer || buyer.id !== user.id) fail(Parse.Error.OPERATION_FORBIDDEN, 'not your purchase');
    if (purchase.get('credited')) fail(Parse.Error.DUPLICATE_VALUE, 'this purchase is credited already');
    const suffix = String(purchase.get('productId') || '').split('.').pop();
    if (!purchase.get('verified') || !PACK_GEMS[suffix] || (amount !== undefined && PACK_GEMS[suffix] !== amount))
      fail(Parse.Error.OPERATION_FORBIDDEN, 'the purchase does not give that many gems');
    amount = PACK_GEMS[suffix];
    purchase.set('credited', true);
    await purchase.save(null, { useMasterKey: true });
  } else if (reason === 'promotion') {
    const name = String(req.params.promotion || '');
    if (field !== 'currency' || PROMOTIONS[name] !== amount)
      fail(Parse.Error.OPERATION_FORBIDDEN, 'no such promotion');
    // Both promotions belong to the Facebook login (its first one, and the share of a photo).
    const identities = user.get('authData') || {};
    if (!identities.facebook) fail(Parse.Error.OPERATION_FORBIDDEN, 'promotions need the Facebook login');
    const done = user.get('promotions') || [];
    if (done.includes(name)) fail(Parse.Error.DUPLICATE_VALUE, 'this promotion was given already');
    user.set('promotions', [...done, name]);
  } else {
    fail(Parse.Error.INVALID_VALUE, 'reason must be spend, purchase or promotion');
  }
  const after = Math.max(0, before + amount);
  user.set(field, after);
  await user.save(null, { useMasterKey: true });
  return { [field]: after };
});

Parse.Cloud.beforeSave('Transactions', req => {
  if (req.master) return;
  const t = req.object;
  if (!req.original) {
    if (t.has('credited')) fail(Parse.Error.OPERATION_FORBIDDEN, 'a purchase is credited by the server');
    if (t.has('user')) fail(Parse.Error.OPERATION_FORBIDDEN, 'a purchase is linked after it is made');
    t.setACL(onlyUser(req.user));  // not logged in: nobody but the server
    return;
  }
  // The one change a client makes: linking the purchase to the buyer who made it.
  const changed = t.dirtyKeys().filter(k => k !== 'user');
  const buyer = t.get('user');
  if (changed.length || !req.user || !buyer || buyer.id !== req.user.id || req.original.get('user'))
    fail(Parse.Error.OPERATION_FORBIDDEN, 'a purchase can only be linked to its buyer, once');
});

Parse.Cloud.beforeSave('Exceptions', req => {
  if (req.master) return;
  const e = req.object;
  if (!req.original) {
    if (e.get('screenshot')) fail(Parse.Error.OPERATION_FORBIDDEN, 'the screenshot comes after its upload');
    const acl = new Parse.ACL();
    acl.setPublicWriteAccess(true);  // written once more, read by nobody
    e.setACL(acl);
    return;
  }
  const changed = e.dirtyKeys();
  const shot = e.get('screenshot');
  if (changed.length !== 1 || changed[0] !== 'screenshot' || req.original.get('screenshot') ||
      typeof shot !== 'string' || !shot.startsWith(req.config.mount + '/files/'))
    fail(Parse.Error.OPERATION_FORBIDDEN, 'a crash report only gains its screenshot, once');
});

// ---- Gifts ----
// A gift goes from `from` to `to`; a request is made by `to` (who asks) and answered by `from`.
// Only the giver sends (status "sent", with a seed of 1 to 100 that decides the kind); only the
// asker asks; nobody but the server marks a gift collected: that is the function collectGift.
const GIFT_STATUSES = ['sent', 'request'];
const isSeed = v => Number.isInteger(v) && v >= 1 && v <= 100;
const isSeconds = v => Number.isInteger(v) && v >= 0 && v <= 1e11;  // seconds since the epoch
const GEM_SEEDS = 19;  // seeds 1 to 19 give a gem

Parse.Cloud.beforeSave('Gifts', req => {
  if (req.master) return;
  const g = req.object, me = req.user && req.user.id;
  // A new object has every field it was given; a changed one, the fields it changes.
  const changes = field => (req.original ? g.dirtyKeys().includes(field) : g.has(field));
  if (!me) fail(Parse.Error.OPERATION_FORBIDDEN, 'log in first');
  if (changes('collectKey')) fail(Parse.Error.OPERATION_FORBIDDEN, 'a gift is collected through collectGift');
  if (!req.original) {
    if (g.get('from') === g.get('to') || typeof g.get('from') !== 'string' || typeof g.get('to') !== 'string')
      fail(Parse.Error.INVALID_VALUE, 'a gift goes between two players');
    if (g.get('from') !== me && g.get('to') !== me)
      fail(Parse.Error.OPERATION_FORBIDDEN, 'a gift is made by one of its two players');
    const acl = new Parse.ACL();
    for (const id of [g.get('from'), g.get('to')]) { acl.setReadAccess(id, true); acl.setWriteAccess(id, true); }
    g.setACL(acl);
  } else if (changes('from') || changes('to') || changes('ACL')) {
    fail(Parse.Error.OPERATION_FORBIDDEN, 'a gift keeps its players');
  }
  const status = g.get('status');
  if (changes('status') || !req.original) {
    if (!GIFT_STATUSES.includes(status)) fail(Parse.Error.OPERATION_FORBIDDEN, 'a gift is sent or asked for');
    if (status === 'sent' && g.get('from') !== me) fail(Parse.Error.OPERATION_FORBIDDEN, 'only the giver sends');
    if (status === 'request' && (req.original || g.get('to') !== me))
      fail(Parse.Error.OPERATION_FORBIDDEN, 'only the asker asks, once');
  }
  if ((changes('seed') || status === 'sent') && !isSeed(g.get('seed')))
    fail(Parse.Error.INVALID_VALUE, 'seed must be a whole number from 1 to 100');
  if (changes('seed') && g.get('from') !== me) fail(Parse.Error.OPERATION_FORBIDDEN, 'only the giver draws the seed');
  if (changes('expirationTime') && !isSeconds(g.get('expirationTime')))
    fail(Parse.Error.INVALID_VALUE, 'expirationTime must be seconds');
});

// The receiver collects a gift: {gift, key} -> {seed, currency?}. "sent" becomes "received" in one
// statement, so of two devices asking at the same moment one gets the yes. `key` is the device's
// own mark: asked again with the same key (its answer was lost, or it could not keep the gift),
// the device that collected the gift gets the same yes, and nobody else does. A gem gift's gem is
// credited to the receiver's balance in the same transaction.
Parse.Cloud.define('collectGift', async req => {
  const user = req.user;
  if (!user) fail(Parse.Error.INVALID_SESSION_TOKEN, 'log in first');
  const { gift, key } = req.params;
  if (typeof gift !== 'string' || !/^[A-Za-z0-9]{1,64}$/.test(gift)) fail(Parse.Error.INVALID_VALUE, 'gift must be an id');
  if (typeof key !== 'string' || !/^[0-9a-f]{32}$/.test(key)) fail(Parse.Error.INVALID_VALUE, 'key must be 32 hex digits');
  const db = req.config.database.adapter._client;
  return db.tx(async t => {
    let row = await t.oneOrNone(
      `UPDATE "Gifts" SET "status" = 'received', "collectKey" = $3, "updatedAt" = now()
         WHERE "objectId" = $1 AND "to" = $2 AND "status" = 'sent' RETURNING "seed"`, [gift, user.id, key]);
    const fresh = !!row;
    if (!row) {
      row = await t.oneOrNone(
        `SELECT "seed" FROM "Gifts" WHERE "objectId" = $1 AND "to" = $2 AND "status" = 'received'
           AND "collectKey" = $3`, [gift, user.id, key]);
    }
    if (!row) fail(Parse.Error.OBJECT_NOT_FOUND, 'no such gift to collect');
    const seed = Number(row.seed);
    if (!isSeed(seed)) fail(Parse.Error.INVALID_VALUE, 'the gift has no kind');
    const answer = { seed };
    if (seed <= GEM_SEEDS) {
      const balance = fresh
        ? await t.one(`UPDATE "_User" SET "currency" = COALESCE("currency", 0) + 1, "updatedAt" = now()
                         WHERE "objectId" = $1 RETURNING "currency"`, [user.id])
        : await t.one(`SELECT COALESCE("currency", 0) AS "currency" FROM "_User" WHERE "objectId" = $1`, [user.id]);
      answer.currency = Number(balance.currency);
    }
    return answer;
  });
});

// Objects that belong to one user: only that user writes them; `public` also lets everyone read.
const ownedBy = (className, readers) => Parse.Cloud.beforeSave(className, req => {
  if (req.master) return;
  const o = req.object;
  if (!req.original) {
    if (!req.user || o.get('userID') !== req.user.id)
      fail(Parse.Error.OPERATION_FORBIDDEN, `a ${className} object belongs to the user who makes it`);
    const acl = onlyUser(req.user);
    if (readers === 'public') acl.setPublicReadAccess(true);
    o.setACL(acl);
    return;
  }
  if (o.dirty('userID') || o.dirty('ACL')) fail(Parse.Error.OPERATION_FORBIDDEN, `a ${className} object keeps its owner`);
});
ownedBy('AndroidInstallation', 'public');  // a friend's push fan-out reads the player ids
ownedBy('PublishedPromo', 'owner');

// What tokens buy (the game's offers, "OFFERS"): the tokens go down and, for a gem offer, the gems
// go up in the one save, so the same tokens never buy twice and the gems are kept with the user.
//   {offer: "gems100"}  ->  {tokens: n, currency: n}, the balances after the purchase
const OFFERS = {
  gems40: { cost: 1, gems: 40 }, gems100: { cost: 2, gems: 100 }, gems180: { cost: 3, gems: 180 },
  maxLives: { cost: 3, gems: 0 }, rechargeTime: { cost: 3, gems: 0 }, bombs: { cost: 3, gems: 0 },
};
Parse.Cloud.define('buyOffer', async req => {
  const user = req.user;
  if (!user) fail(Parse.Error.INVALID_SESSION_TOKEN, 'log in first');
  const name = String(req.params.offer || '');
  if (!Object.prototype.hasOwnProperty.call(OFFERS, name)) fail(Parse.Error.INVALID_VALUE, 'no such offer');
  const offer = OFFERS[name];
  await user.fetch({ useMasterKey: true });
  const tokens = user.get('tokens') ?? 0, gems = user.get('currency') ?? 0;
  if (!isCount(tokens) || tokens < offer.cost) fail(Parse.Error.OPERATION_FORBIDDEN, 'not enough tokens');
  user.set('tokens', tokens - offer.cost);
  user.set('currency', gems + offer.gems);
  await user.save(null, { useMasterKey: true });
  return { tokens: tokens - offer.cost, currency: gems + offer.gems };
});
