import type { ReactNode } from "react";
import { FaRobot } from "react-icons/fa";
import { HiCamera, HiCodeBracket } from "react-icons/hi2";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";
import {
  Tab,
  TabList,
  TabPanel,
  TabPanels,
  Tabs,
} from "@/components/layout/Tabs";
import type { AnswerMessage } from "@/hooks/live/aiSocket.types";
import type {
  TranscriptEntry,
  TranscriptionEvent,
} from "@/hooks/live/transcription.types";
import type { ScreenCapture } from "@/hooks/live/useScreenshot";
import { AiMessageList } from "./AiMessageList";
import { PanelBoundary } from "./PanelBoundary";
import { QuestionBar, type QuestionBarProps } from "./QuestionBar";
import { ScreenshotGallery } from "./ScreenshotGallery";
import {
  SessionControlBar,
  type SessionControlBarProps,
} from "./SessionControlBar";
import { TranscriptList } from "./TranscriptList";

export interface LiveSessionViewProps {
  devicePanel: ReactNode;
  history: TranscriptEntry[];
  latestTranscription: TranscriptionEvent | null;
  question: QuestionBarProps;
  controls: SessionControlBarProps;
  /** A failure of the session the user must see, shown under its controls. */
  alert: string | null;
  shots: ScreenCapture[];
  aiMessages: AnswerMessage[];
  aiStreamingMessage: string;
  isAiStreaming: boolean;
  /** The Code tab's panel; the tab exists only when given. */
  codePanel?: ReactNode;
}

const TAB_CLASS = "flex w-40 items-center justify-center gap-2";

/**
 * The screen of a live session: transcript and question on the left, answers right.
 * Each panel fails on its own: the controls, the question field and the other panels
 * stay.
 */
export function LiveSessionView({
  devicePanel,
  history,
  latestTranscription,
  question,
  controls,
  alert,
  shots,
  aiMessages,
  aiStreamingMessage,
  isAiStreaming,
  codePanel,
}: LiveSessionViewProps) {
  return (
    <Layout className="grid size-full grid-cols-5 gap-2 overflow-hidden p-2">
      <div className="col-span-2 flex min-h-0 flex-col gap-2">
        {devicePanel}
        <GlassLayout className="min-h-0 flex-1 overflow-hidden rounded-xl bg-purple-500/20 p-2">
          <PanelBoundary panel="The transcript">
            <TranscriptList
              history={history}
              latest={latestTranscription?.data}
            />
          </PanelBoundary>
        </GlassLayout>
        <QuestionBar {...question} />
      </div>
      <div className="col-span-3 flex min-h-0 flex-col gap-2">
        <GlassLayout className="rounded-xl p-2">
          <SessionControlBar {...controls} />
        </GlassLayout>
        {alert !== null && <ErrorAlert error={alert} />}
        <Tabs defaultTab="ai" className="min-h-0 flex-1">
          <TabList className="border-none bg-transparent">
            <Tab tab="screenshots" className={TAB_CLASS}>
              <HiCamera aria-hidden />
              ScreenShots
              {shots.length > 0 && (
                <span
                  data-testid="screenshot-count"
                  className="badge badge-xs bg-purple-600 text-white"
                >
                  {shots.length}
                </span>
              )}
            </Tab>
            <Tab tab="ai" className={TAB_CLASS}>
              <FaRobot aria-hidden />
              AI
              {isAiStreaming && (
                <span
                  aria-label="Answer streaming"
                  className="loading loading-bars loading-xs text-green-400"
                />
              )}
            </Tab>
            {codePanel !== undefined && (
              <Tab tab="code" className={TAB_CLASS}>
                <HiCodeBracket aria-hidden />
                Code
              </Tab>
            )}
          </TabList>
          <TabPanels className="min-h-0 overflow-hidden">
            <TabPanel tab="screenshots" className="overflow-hidden">
              <PanelBoundary panel="The screenshots">
                <ScreenshotGallery shots={shots} />
              </PanelBoundary>
            </TabPanel>
            <TabPanel tab="ai" className="overflow-hidden">
              <PanelBoundary panel="The answers">
                <AiMessageList
                  messages={aiMessages}
                  latest={aiStreamingMessage}
                />
              </PanelBoundary>
            </TabPanel>
            {codePanel !== undefined && (
              <TabPanel tab="code" className="overflow-hidden">
                <PanelBoundary panel="The code">{codePanel}</PanelBoundary>
              </TabPanel>
            )}
          </TabPanels>
        </Tabs>
      </div>
    </Layout>
  );
}
