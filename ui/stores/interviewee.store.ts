import { create } from "zustand";

export type InterviewType = "live" | "phone";

/** The interview set-up as submitted: the form's values plus what submission adds. */
export interface IntervieweeRecord {
  interviewtype: InterviewType;
  jobTitle: string;
  companyName?: string;
  resumeFile: File[];
  primaryCodingLang?: string;
  resumeFileType?: string;
  userId?: string;
}

export interface IntervieweeState {
  /** The last submitted set-up; null until the first successful submission. */
  interviewee: IntervieweeRecord | null;
  setInterviewee(interviewee: IntervieweeRecord): void;
}

// In memory only: the set-up hands its record to the live page through this
// store, and a page reload starts empty again.
export const useIntervieweeStore = create<IntervieweeState>()((set) => ({
  interviewee: null,
  setInterviewee(interviewee) {
    set({ interviewee });
  },
}));
