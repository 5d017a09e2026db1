// A stand-in for the browser's WebSocket in unit tests.

/** A WebSocket the test drives: it records what is sent and fires events on demand. */
export class FakeSocket {
  static made: FakeSocket[] = [];
  readyState = 0;
  sent: string[] = [];
  closedWith: [number?, string?] | null = null;
  throwOnSend = false;
  onopen: ((event: Event) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;

  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }
  send(data: string) {
    if (this.throwOnSend) throw new Error("send failed");
    this.sent.push(data);
  }
  close(code?: number, reason?: string) {
    this.closedWith = [code, reason];
    this.readyState = 3;
  }
  open() {
    this.readyState = 1;
    this.onopen?.(new Event("open"));
  }
  fail() {
    this.onerror?.(new Event("error"));
    this.lose(1006);
  }
  lose(code: number) {
    this.readyState = 3;
    this.onclose?.({ code, reason: "" } as CloseEvent);
  }
  receive(data: unknown) {
    const text = typeof data === "string" ? data : JSON.stringify(data);
    this.onmessage?.({ data: text } as MessageEvent);
  }
  frames(): Array<Record<string, unknown>> {
    return this.sent.map((text) => JSON.parse(text));
  }
}
