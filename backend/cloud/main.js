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

Parse.Cloud.beforeSave('Gifts', req => {
  if (req.master) return;
  const g = req.object, me = req.user && req.user.id;
  if (!req.original) {
    if (!me || (g.get('from') !== me && g.get('to') !== me))
      fail(Parse.Error.OPERATION_FORBIDDEN, 'a gift is made by one of its two players');
    const acl = new Parse.ACL();
    for (const id of [g.get('from'), g.get('to')]) {
      if (typeof id === 'string' && id) { acl.setReadAccess(id, true); acl.setWriteAccess(id, true); }
    }
    g.setACL(acl);
    return;
  }
  if (g.dirty('from') || g.dirty('to') || g.dirty('ACL'))
    fail(Parse.Error.OPERATION_FORBIDDEN, 'a gift keeps its players');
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
