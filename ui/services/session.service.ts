import { z } from "zod";
import { loadStore } from "@/shell";
import { checkedAnswer } from "@/utils/checkedAnswer";

// Every key may be missing (a record from an older build, a half-written one), but a
// key that is there must have its type: a token that is not text is no token. Keys
// of its own pass untouched, so a renewal rewrites the record without losing them.
const sessionSchema = z.looseObject({
  accessToken: z.string().optional(),
  expireAt: z.number().optional(),
  idToken: z.string().optional(),
  refreshToken: z.string().optional(),
  username: z.string().optional(),
  userId: z.string().optional(),
  workspaceId: z.number().optional(),
});

/** The signed-in user's record, kept in the store file `.session` under `userSession`. */
export type Session = z.infer<typeof sessionSchema>;

const STORED_SESSION = "The stored session";

/** The parts of the identity provider's session object that the record is built from. */
export interface IdentitySession {
  getAccessToken(): { getJwtToken(): string };
  getIdToken(): { getJwtToken(): string; getExpiration(): number };
  getRefreshToken(): { getToken(): string };
}

/** The store operations the session needs; the shell's store handle provides them. */
export interface SessionStoreHandle {
  get<T>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<boolean>;
  save(): Promise<void>;
}

export const SESSION_STORE_FILE = ".session";
export const SESSION_KEY = "userSession";

/**
 * Stands in for a store file that could not be opened: it holds no session, and
 * writing to it fails with the reason, so a sign-in reports it instead of losing it.
 */
export function unavailableSessionStore(cause: unknown): SessionStoreHandle {
  const reason = cause instanceof Error ? cause.message : String(cause);
  const refuse = () =>
    Promise.reject(new Error(`The session store is unavailable: ${reason}`));
  return {
    get: () => Promise.resolve(undefined),
    set: refuse,
    delete: refuse,
    save: refuse,
  };
}

/** The record's four token keys, in the record's order, from a provider session. */
function tokensOf(identity: IdentitySession) {
  const idToken = identity.getIdToken();
  return {
    accessToken: identity.getAccessToken().getJwtToken(),
    expireAt: idToken.getExpiration(),
    idToken: idToken.getJwtToken(),
    refreshToken: identity.getRefreshToken().getToken(),
  };
}

/**
 * `record` with the renewed tokens of `identity`. Its other keys stay exactly as they
 * are: a key the record lacks is not invented.
 */
export function renewedRecord(
  identity: IdentitySession,
  record: Session,
): Session {
  return { ...record, ...tokensOf(identity) };
}

export function createSessionService() {
  let store: SessionStoreHandle | null = null;

  function handle(): SessionStoreHandle {
    if (!store) throw new Error("The session store has not been opened");
    return store;
  }

  async function write(record: Session): Promise<void> {
    const target = handle();
    await target.set(SESSION_KEY, record);
    await target.save();
  }

  return {
    /**
     * Opens `.session`; the page waits for this before it renders. A store that cannot
     * be opened is logged and replaced by an empty one, so the window still comes up.
     */
    async open(): Promise<void> {
      try {
        store = await loadStore(SESSION_STORE_FILE);
      } catch (error) {
        console.error("Failed to open the session store:", error);
        store = unavailableSessionStore(error);
      }
    },

    /** Uses an already opened handle (tests, or a caller that opened it itself). */
    useStore(handleToUse: SessionStoreHandle): void {
      store = handleToUse;
    },

    async setSession(
      identity: IdentitySession,
      username: string,
      userId: string,
      workspaceId: number,
    ): Promise<void> {
      const record: Required<Session> = {
        ...tokensOf(identity),
        username,
        userId,
        workspaceId,
      };
      await write(record);
    },

    /** Rewrites `record` with renewed tokens (see `renewedRecord`). */
    async renewSession(
      identity: IdentitySession,
      record: Session,
    ): Promise<void> {
      await write(renewedRecord(identity, record));
    },

    /** The stored record; one that is not a record fails as unreadable. */
    async getSession(): Promise<Session | undefined> {
      const value = await handle().get<unknown>(SESSION_KEY);
      if (value === null || value === undefined) return undefined;
      return checkedAnswer(sessionSchema, value, STORED_SESSION);
    },

    async clearSession(): Promise<void> {
      const target = handle();
      await target.delete(SESSION_KEY);
      await target.save();
    },
  };
}

export type SessionServiceApi = ReturnType<typeof createSessionService>;

export const SessionService: SessionServiceApi = createSessionService();
