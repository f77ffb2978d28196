// The "facebook" identity provider of the local backend: there is no Facebook here, so a login
// is accepted when its token is the one the game's graph stand-in hands out for that id.
const { Parse } = require('parse/node');

module.exports = {
  validateAuthData: async authData => {
    if (!authData || typeof authData.id !== 'string' || !authData.id ||
        authData.access_token !== 'test-' + authData.id) {
      throw new Parse.Error(Parse.Error.OBJECT_NOT_FOUND, 'Facebook auth is invalid for this user.');
    }
  },
  validateAppId: async () => {},  // called only when auth.facebook.appIds is set
};
