// The official Supabase auth client against the stand-in: signs in with a password, reads the user,
// signs out, and tries what must no longer work. Prints one JSON report on stdout.
// Usage: node check.mjs ORIGIN PUBLISHABLE_KEY EMAIL PASSWORD
import { AuthClient } from '@supabase/auth-js';

const [origin, key, email, password] = process.argv.slice(2);
const client = () =>
    new AuthClient({
        url: `${origin}/auth/v1`,
        headers: { apikey: key, Authorization: `Bearer ${key}` },
        autoRefreshToken: false,
        persistSession: false,
        detectSessionInUrl: false,
    });
const failure = (error) =>
    error ? { name: error.name ?? null, status: error.status ?? null, code: error.code ?? null } : null;

const report = {};
const auth = client();
const signedIn = await auth.signInWithPassword({ email, password });
report.signIn = failure(signedIn.error);
const session = signedIn.data.session;

const user = await auth.getUser();
report.user = user.error ? failure(user.error) : user.data.user;

// A second device of the same rider, which a local sign-out must leave alone.
const other = client();
const otherSignIn = await other.signInWithPassword({ email, password });
report.otherSignIn = failure(otherSignIn.error);

const signedOut = await auth.signOut({ scope: 'local' });
report.signOut = failure(signedOut.error);
report.sessionKept = (await auth.getSession()).data.session !== null;

const refreshed = await auth.refreshSession({ refresh_token: session.refresh_token });
report.refreshAfterSignOut = failure(refreshed.error);
const userAfter = await auth.getUser(session.access_token);
report.userAfterSignOut = failure(userAfter.error);
const otherUser = await other.getUser();
report.otherUser = failure(otherUser.error);

const bogus = await auth.getUser('not-a-token');
report.bogusToken = failure(bogus.error);

// A global sign-out ends every session of the rider.
const globalOut = await other.signOut({ scope: 'global' });
report.globalSignOut = failure(globalOut.error);
const otherRefresh = await other.refreshSession({
    refresh_token: otherSignIn.data.session.refresh_token,
});
report.refreshAfterGlobalSignOut = failure(otherRefresh.error);

process.stdout.write(JSON.stringify(report) + '\n');
