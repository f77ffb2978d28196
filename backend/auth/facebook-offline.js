// The "facebook" identity provider of the local backend: there is no Facebook here, so a login is
// accepted only when the game's graph stand-in (HARVORA_GRAPH_URL, started beside the server by
// scripts/backend.sh) says it issued that token, unexpired, for that id. Without the stand-in no
// identity login is accepted.
const { Parse } = require('parse/node');

const GRAPH_URL = process.env.HARVORA_GRAPH_URL || '';
const TIMEOUT_MS = 5000;
const refuse = () => { throw new Parse.Error(Parse.Error.OBJECT_NOT_FOUND, 'Facebook auth is invalid for this user.'); };

module.exports = {
  validateAuthData: async authData => {
    if (!authData || typeof authData.id !== 'string' || !/^[0-9]{1,32}$/.test(authData.id) ||
        typeof authData.access_token !== 'string' || !authData.access_token || authData.access_token.length > 512 || !GRAPH_URL)
      refuse();
    const url = new URL('debug_token', GRAPH_URL);
    url.searchParams.set('input_token', authData.access_token);
    url.searchParams.set('user_id', authData.id);
    let answer;
    try {
      const reply = await fetch(url, { signal: AbortSignal.timeout(TIMEOUT_MS) });
      answer = reply.ok ? await reply.json() : null;
    } catch {
      answer = null;
    }
    if (!answer || !answer.data || answer.data.is_valid !== true || answer.data.user_id !== authData.id) refuse();
  },
  validateAppId: async () => {},  // called only when auth.facebook.appIds is set
};
